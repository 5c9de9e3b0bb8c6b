#pragma once
// The strip's controls by their places in twips (left, top, width, height) as the strip lays them out:
// a click goes to the centre of a control, or to the mark at the right end of a check box or option
// button. The options panel's controls are placed within the panel, and its options within their frames.

#include <QPoint>

namespace stripplaces {

struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    // The place of a control placed within `parent`, in the parent's own terms.
    constexpr Place within(const Place& parent) const { return { parent.left + left, parent.top + top, width, height }; }
    constexpr QPoint centre() const { return { left + width / 2, top + height / 2 }; }
    // The mark of a check box or option button, which stands at the right end of its row.
    constexpr QPoint mark() const { return { left + width - 110, top + height / 2 }; }
};

// The folded strip
constexpr Place Unfold { 2940, 0, 300, 240 }; // the triangle; the same place folds it again
constexpr Place Fold = Unfold;

// The unfolded strip
constexpr Place Today { 40, 1000, 735, 300 };
constexpr Place Options { 840, 1000, 735, 300 };
constexpr Place About { 1570, 1005, 915, 495 }; // the picture
constexpr Place Quran { 2520, 1000, 700, 550 };
constexpr Place Month { 40, 1320, 735, 300 };
constexpr Place MonthlyTables { 840, 1320, 735, 300 };
constexpr Place OnTop { 40, 1640, 1440, 300 }; // a check box
constexpr Place Mansions { 1860, 1620, 1350, 300 };
constexpr Place Biographies { 40, 1960, 1755, 300 };
constexpr Place Conversion { 1860, 1960, 1350, 300 };
constexpr Place Books { 40, 2280, 1755, 300 };
constexpr Place Weights { 1860, 2280, 1350, 300 };

// The options panel, under the unfolded strip
constexpr Place OptionsPanel { 40, 2640, 3160, 3600 };
constexpr Place SideFrame = Place { 120, 240, 2920, 820 }.within(OptionsPanel);
constexpr Place LayoutFrame = Place { 120, 1080, 2920, 1665 }.within(OptionsPanel);
constexpr Place DayOffset = Place { 120, 2880, 375, 285 }.within(OptionsPanel);
constexpr Place ClearAll = Place { 120, 3240, 300, 300 }.within(OptionsPanel);

// Options of the side frame ("ظهور البرنامج في الشاشة من جهة")
constexpr Place SideCentre = Place { 480, 240, 735, 255 }.within(SideFrame);
constexpr Place SideRight = Place { 2100, 240, 735, 255 }.within(SideFrame);
constexpr Place SideLeft = Place { 2100, 420, 735, 375 }.within(SideFrame);

// Options of the layout frame ("ظهور التاريخ ")
constexpr Place HijriAbove = Place { 500, 240, 2295, 195 }.within(LayoutFrame);
constexpr Place GregorianAbove = Place { 740, 480, 2055, 255 }.within(LayoutFrame);
constexpr Place TimesAboveWithDetails = Place { 620, 800, 2175, 195 }.within(LayoutFrame);
constexpr Place TimesAboveOnly = Place { 260, 1080, 2535, 195 }.within(LayoutFrame);
constexpr Place HijriAboveWithTimes = Place { 260, 1340, 2535, 195 }.within(LayoutFrame);

// The buttons of the unfolded strip that open windows, and how many windows each opens.
struct Launcher {
    const char* name;
    Place place;
    int windows;
};
constexpr Launcher Launchers[] = {
    { "Quran", Quran, 1 },           { "MonthlyTables", MonthlyTables, 1 },
    { "Mansions", Mansions, 1 },     { "Biographies", Biographies, 1 },
    { "Conversion", Conversion, 1 }, { "Books", Books, 2 }, // the viewer and the book's list
    { "Weights", Weights, 1 },       { "About", About, 1 },
};

} // namespace stripplaces
