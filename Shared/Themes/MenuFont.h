#pragma once

namespace tarno {

// Keeps menus and drop-down lists at their own size once the pages have
// set text in the same face. Pages lay text out on a 72-dpi device, and the
// toolkit shares one face's rendering between fonts of the same pixel size
// whatever their point size. Once the pages had set 12-point text in the
// face of a 9-point menu (both 12 pixels at 96 dpi), the style read the
// page's point size back for the menu and drew its labels a third larger
// than they were measured for, cutting the long ones short. Each menu and
// drop-down list is given its own font with a rendering preference page
// text never states, so that the two are rendered apart. Call once, after
// the application object exists.
void keepMenusInTheirFont();

} // namespace tarno
