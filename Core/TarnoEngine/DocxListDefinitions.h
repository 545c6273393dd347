#pragma once

namespace tarno {

// How a DOCX save's numbering part gives lists that look alike their
// definition: one they share, each but the first stating its own start, as
// office programs write restarted lists; or one of its own each, the only
// form the office suite's Word 97 export numbers right (it reads a start
// stated on a list as a restart part way), for the package that export is
// given. The numbering part then grows with each list's levels.
enum class DocxListDefinitions
{
    shared,
    ownPerList
};

} // namespace tarno
