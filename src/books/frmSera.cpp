/*
 * Builds a skinned window that shows one of fourteen biographies, chosen from a clickable column
 * of names. The constructor creates every biography box hidden, each filled from its own numbered
 * resource. It then builds a scroll area holding one shape and one label per Rows entry plus an
 * exit row, and shrinks the column's font until every name fits. layoutContent keeps the column at
 * the right of the content room, scrolling when the room is short, and gives the boxes the
 * remaining width. Each name's click handler calls showBiography, which hides every box and shows
 * one; Form_Load starts with the first.
 */
#include "books/frmSera.h"

#include "platform/Fonts.h"
#include "platform/TextFile.h"
#include "platform/Twips.h"
#include "toolkit/Placement.h"

#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextOption>
#include <vector>

namespace {

// The rows of the name column, top to bottom: caption and the biography box it shows.
struct Row {
    const char* caption;
    int box;
};
// Indexed by row. Each entry's box equals its row, so the caption in row k sits beside Text1[k].
constexpr Row Rows[frmSera::BiographyCount] = {
    {"النبي محمد (ص)", 0},
    {"الإمام علي (ع)", 1},
    {"فاطمة (ع)", 2},
    {"الإمام الحسن (ع)", 3},
    {"الإمام الحسين (ع)", 4},
    {"الإمام السجاد (ع)", 5},
    {"الإمام الباقر (ع)", 6},
    {"الإمام الصادق (ع)", 7},
    {"الإمام الكاظم (ع)", 8},
    {"الإمام الرضا (ع)", 9},
    {"الإمام الجواد (ع)", 10},
    {"الإمام الهادي (ع)", 11},
    {"الإمام العسكري(ع)", 12},
    {"الإمام المهدي(عج)", 13},
};

QString biographyText(int box)
{
    // The box index is padded to two digits: box 3 reads ":/books/data/biography_03.txt".
    return platform::dataText(QStringLiteral(":/books/data/biography_%1.txt").arg(box, 2, 10, QLatin1Char('0')));
}

// The fonts the name column was drawn with, mapped to what a Linux desktop has.
QFont labelFont(bool koufi)
{
    // The static's initializer runs only on the first call, so the substitutions are registered
    // once and later calls just build the font.
    static const bool installed = [] {
        QFont::insertSubstitutions(QStringLiteral("Andalus"),
                                   {QStringLiteral("Noto Naskh Arabic UI"), QStringLiteral("Amiri"),
                                    QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Monotype Koufi"),
                                   {QStringLiteral("Noto Kufi Arabic"), QStringLiteral("Noto Sans Arabic UI"),
                                    QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)installed;
    // Only the top row (koufi == true) gets the Koufi face.
    return platform::font(koufi ? "Monotype Koufi" : "Andalus", 12, true);
}

// The substitutes run wider than the fonts the column was drawn with: a name that would be cut off at
// the label's edge gets a smaller size, the same for the whole column.
void fitColumn(const std::vector<tk::Label*>& labels)
{
    // Sizes are tried from 12 down to 8 points in half-point steps. A label fails when its text is
    // wider than its width less 2 pixels. The first size at which every label fits is applied to
    // all of them, so if one name needs 11 points, all fifteen labels become 11.
    for (double points = 12; points >= 8; points -= 0.5) {
        bool fits = true;
        for (tk::Label* label : labels) {
            QFont f = label->font();
            f.setPointSizeF(points);
            if (QFontMetrics(f).horizontalAdvance(label->text()) > label->width() - 2)
                fits = false;
        }
        // The points <= 8 test applies 8 on the last step even if some name is still too wide, so
        // the loop always sets a size before it returns.
        if (fits || points <= 8) {
            for (tk::Label* label : labels) {
                QFont f = label->font();
                f.setPointSizeF(points);
                label->setFont(f);
            }
            return;
        }
    }
}

// The designed places, in twips: the biography boxes, and the column of names with the exit at its foot.
const QRect TextDesign = platform::rectTw(240, 480, 8895, 6735);
constexpr int ColumnLeft = 9360;
constexpr int ColumnTop = 480;
constexpr int ExitTop = 7440;
// The height runs from the top of the first name to the bottom of the exit row: 7440 + 450 - 480 =
// 7410 twips.
const QRect ColumnDesign = platform::rectTw(ColumnLeft, ColumnTop, 1815, ExitTop + 450 - ColumnTop);

} // namespace

frmSera::frmSera()
    : SingleSkinnedWindow(Design{QStringLiteral("سير المعصومين عليهم السلام"), QColor(255, 255, 0), 4800, 60, 11400, 8145,
                        QColor(224, 224, 224), QStringLiteral("سير المعصومين عليهم السلام")})
{
    // All boxes share one design rectangle and start hidden; showBiography reveals exactly one.
    for (int i = 0; i < BiographyCount; ++i) {
        auto* box = new tk::MultiLineTextBox(this);
        box->setGeometry(TextDesign);
        box->setFrameShape(QFrame::NoFrame);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setFont(platform::font(platform::MsSansSerif, 10));
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, QColor(224, 224, 224));
        pal.setColor(QPalette::Text, QColor(0, 0, 255));
        box->setPalette(pal);
        box->setRightToLeftLines();
        box->setText(biographyText(i));
        box->hide();
        Text1[i] = box;
    }

    // The names stand on a page of their own, which scrolls in a window too short for the column and
    // shows as the window's own background otherwise.
    NameColumn = new QScrollArea(this);
    NameColumn->setFrameShape(QFrame::NoFrame);
    NameColumn->setFocusPolicy(Qt::NoFocus);
    NameColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NameColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NameColumn->setGeometry(ColumnDesign);
    auto* names = new QWidget;
    // The page keeps the full design height, so when the scroll area is made shorter the names
    // scroll instead of being squeezed.
    names->resize(ColumnDesign.size());
    // Places on the page, in twips from the column's corner.
    const auto placeOnPage = [](QWidget* w, int left, int top, int width, int height) {
        // The column's corner is subtracted, so a control designed at (9360, 480) lands at (0, 0)
        // on the page.
        tk::place(w, left - ColumnLeft, top - ColumnTop, width, height);
    };

    // Row order is Label4, Label2, Label3, Label5 … Label15, not name order. This table,
    // choiceLabel's table and the click handlers must agree.
    tk::Label** labels[BiographyCount] = {&Label4, &Label2, &Label3, &Label5, &Label6, &Label7, &Label8,
                                          &Label9, &Label10, &Label11, &Label12, &Label13, &Label14, &Label15};
    const auto makeLabel = [&](const QString& caption, int top, const QColor& colour, bool koufi) {
        auto* label = new tk::Label(caption, names);
        placeOnPage(label, ColumnLeft, top, 1680, 450);
        label->setForeColor(colour);
        label->setFont(labelFont(koufi));
        label->setLayoutDirection(Qt::RightToLeft);
        label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        label->setCursor(Qt::PointingHandCursor);
        return label;
    };
    for (int row = 0; row < BiographyCount; ++row) {
        // Rows are 480 twips apart and 450 tall, leaving a 30-twip gap. Row 13 spans 6720 to 7170,
        // above the exit row at 7440.
        const int top = ColumnTop + 480 * row;
        Shape[row] = new books::Shape(QColor(0, 0, 255), QColor(192, 192, 255), names);
        placeOnPage(Shape[row], ColumnLeft, top, 1815, 450);
        *labels[row] = makeLabel(QString::fromUtf8(Rows[row].caption), top, QColor(0, 0, 128), row == 0);
    }
    // Index 14, the fifteenth shape, backs the exit row rather than a biography.
    Shape[14] = new books::Shape(QColor(128, 128, 128), QColor(128, 128, 128), names);
    placeOnPage(Shape[14], ColumnLeft, ExitTop, 1815, 450);
    Label16 = makeLabel(QStringLiteral("       خروج"), ExitTop, Qt::white, false);
    NameColumn->setWidget(names);
    names->setAutoFillBackground(false);
    NameColumn->viewport()->setAutoFillBackground(false);
    std::vector<tk::Label*> column;
    for (int row = 0; row < BiographyCount; ++row)
        column.push_back(*labels[row]);
    // The exit label is fitted along with the names, so it takes the same font size.
    column.push_back(Label16);
    fitColumn(column);

    connect(Label2, &tk::Label::Click, this, &frmSera::Label2_Click);
    connect(Label3, &tk::Label::Click, this, &frmSera::Label3_Click);
    connect(Label4, &tk::Label::Click, this, &frmSera::Label4_Click);
    connect(Label5, &tk::Label::Click, this, &frmSera::Label5_Click);
    connect(Label6, &tk::Label::Click, this, &frmSera::Label6_Click);
    connect(Label7, &tk::Label::Click, this, &frmSera::Label7_Click);
    connect(Label8, &tk::Label::Click, this, &frmSera::Label8_Click);
    connect(Label9, &tk::Label::Click, this, &frmSera::Label9_Click);
    connect(Label10, &tk::Label::Click, this, &frmSera::Label10_Click);
    connect(Label11, &tk::Label::Click, this, &frmSera::Label11_Click);
    connect(Label12, &tk::Label::Click, this, &frmSera::Label12_Click);
    connect(Label13, &tk::Label::Click, this, &frmSera::Label13_Click);
    connect(Label14, &tk::Label::Click, this, &frmSera::Label14_Click);
    connect(Label15, &tk::Label::Click, this, &frmSera::Label15_Click);
    connect(Label16, &tk::Label::Click, this, &frmSera::Label16_Click);
}

void frmSera::layoutContent()
{
    // Until the constructor has created the column there is nothing to place.
    if (!NameColumn)
        return;
    const QRect room = contentRoom();
    // The column keeps its right edge within the room, and scrolls where the room is too short for it;
    // the biography gives what width the column then lacks, keeping its distance from the column.
    const int gap = ColumnDesign.left() - TextDesign.right() - 1;
    const QSize leastText = tk::leastScrollingSize(Text1[0]);
    const int leastHeight = NameColumn->verticalScrollBar()->minimumSizeHint().height();
    // Height is the room below the column's top, capped at the design height. It never drops below
    // the scroll bar's least height, or below the design height if that is smaller.
    const int height = qBound(qMin(leastHeight, ColumnDesign.height()), room.bottom() + 1 - ColumnDesign.top(),
                              ColumnDesign.height());
    // The column scrolls only when the room has cut it below its design height.
    const bool scrolls = height < ColumnDesign.height();
    NameColumn->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A scrolling column widens by the scroll bar's width, so the names keep their designed width.
    const int width = ColumnDesign.width() + (scrolls ? NameColumn->verticalScrollBar()->sizeHint().width() : 0);
    // The right edge is the nearer of the design right and the room's right. The column is pushed
    // right again if that would leave the biography narrower than its least scrolling width plus
    // the gap.
    const int left = qMax(qMin(ColumnDesign.right(), room.right()) + 1 - width,
                          TextDesign.left() + leastText.width() + gap);
    NameColumn->setGeometry(left, ColumnDesign.top(), width, height);
    QRect textRoom = room;
    // The boxes get the room up to gap pixels before the column.
    textRoom.setRight(left - gap - 1);
    for (tk::MultiLineTextBox* box : Text1)
        box->setGeometry(books::placeWithin(TextDesign, textRoom, box));
}

void frmSera::Form_Load()
{
    paintTitleBar();
    // Opens on the top row's biography, so a box is visible from the first show.
    Label4_Click();
}

tk::Label* frmSera::choiceLabel(int row) const
{
    const std::array<tk::Label*, BiographyCount> column = {Label4, Label2, Label3, Label5, Label6, Label7, Label8,
                                                           Label9, Label10, Label11, Label12, Label13, Label14, Label15};
    // A row outside 0..13 yields nullptr instead of reading past the table.
    return row >= 0 && row < BiographyCount ? column[row] : nullptr;
}

void frmSera::showBiography(int box)
{
    // Every box is hidden first so only one shows. The box must lie in 0..13; the handlers pass
    // only constants in that range.
    for (int i = 0; i < BiographyCount; ++i)
        Text1[i]->hide();
    Text1[box]->show();
}

// Label4 is the top row, so it shows box 0; the handlers follow the row order of the labels table.
void frmSera::Label4_Click() { showBiography(0); }
void frmSera::Label2_Click() { showBiography(1); }
void frmSera::Label3_Click() { showBiography(2); }
void frmSera::Label5_Click() { showBiography(3); }
void frmSera::Label6_Click() { showBiography(4); }
void frmSera::Label7_Click() { showBiography(5); }
void frmSera::Label8_Click() { showBiography(6); }
void frmSera::Label9_Click() { showBiography(7); }
void frmSera::Label10_Click() { showBiography(8); }
void frmSera::Label11_Click() { showBiography(9); }
void frmSera::Label12_Click() { showBiography(10); }
void frmSera::Label13_Click() { showBiography(11); }
void frmSera::Label14_Click() { showBiography(12); }
void frmSera::Label15_Click() { showBiography(13); }

// The exit row closes the window through Unload.
void frmSera::Label16_Click() { Unload(); }
