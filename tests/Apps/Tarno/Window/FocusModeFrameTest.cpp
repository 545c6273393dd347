#include "Window/FocusMode.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

TEST(FocusModeFrame, FitsOnePageCentredOnTheAvailableArea)
{
    const QRectF screen(0, 25, 1440, 875);
    const QRectF tall(0, 25, 1440, 1200);
    const struct
    {
        const char* name;
        QSizeF page;
        QRectF available;
        QRectF current;
        QRectF frame;
    } rows[] = {
        // 842 + 92 exceeds the height: the window fills it and its top moves
        // up to keep the bottom on the area.
        {"A4", {595, 842}, screen, {100, 100, 1100, 800}, {342.5, 25, 755, 875}},
        {"Letter, room to spare", {612, 792}, tall, {100, 100, 1100, 800}, {334, 100, 772, 884}},
        {"Letter, short screen", {612, 792}, screen, {0, 25, 1100, 800}, {334, 25, 772, 875}},
        {"narrow page", {500, 700}, tall, {100, 100, 1100, 800}, {380, 100, 680, 792}},
        {"landscape A4", {842, 595}, tall, {100, 60, 1100, 800}, {219, 60, 1002, 687}},
        // A low window moves up only as far as needed.
        {"low window", {400, 500}, screen, {100, 500, 900, 300}, {380, 308, 680, 592}},
        {"high window stays", {400, 500}, screen, {100, 200, 900, 300}, {380, 200, 680, 592}},
        {"offset area",
         {595, 842},
         QRectF(1440, 0, 1920, 1080),
         {1500, 40, 900, 700},
         {2022.5, 40, 755, 934}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FocusMode::frame(row.page, row.available, row.current), row.frame);
    }
}

} // namespace
} // namespace tarno
