/*
 * Builds and runs the Quran reader window: the constructor lays out fixed-size controls and
 * connects each control's signal to its handler, and Form_Load fills the lists before the window
 * is used. List3 holds the display table and the hidden List1 holds the search table, both filled
 * in verse order, so index k in either list is the same verse. Reading moves the List3 selection
 * from the sura list, the step buttons or a search hit, and List3_Click puts the selected item
 * into Text1 and its number into Label2. A search scans List1, puts the matching plain items in
 * the hidden List2 and their display items in List4, and records each hit's verse in m_hitIndex so
 * that a result row leads back to List3 through List2 and List1.
 */
#include "quran/frmQuran.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/AppPaths.h"
#include "platform/Desktop.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/TextFile.h"
#include "services/ArabicKeyboard.h"
#include "services/Pictures.h"
#include "toolkit/Placement.h"
#include "platform/Twips.h"
#include "quran/text/VerseTables.h"
#include "toolkit/Canvas.h"

namespace {

// Background of the verse box and of both verse lists, applied as the palette's base colour by
// cream().
const QColor kCream(254, 254, 228);

// Paints the banner with a vertical dark-green gradient, a 2-pixel gold frame inset 4 pixels from
// every edge, and a faint gold zigzag that repeats every 16 pixels from x = 12 to 12 pixels short
// of the right edge. For a 750-pixel banner that gives 46 teeth.
QPixmap headerPicture(const QSize& size)
{
    QPixmap pm = tk::canvas(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(22, 78, 60));
    g.setColorAt(1, QColor(12, 48, 38));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    p.setPen(QPen(QColor(212, 175, 55), 2));
    p.drawRect(QRectF(4, 4, size.width() - 8, size.height() - 8));
    p.setPen(QPen(QColor(212, 175, 55, 120), 1));
    for (int x = 12; x < size.width() - 12; x += 16) {
        p.drawLine(x, 10, x + 8, 16);
        p.drawLine(x + 8, 16, x + 16, 10);
    }
    return pm;
}

// Draws a step triangle centred in the picture and sized from its height h. With next true the
// point sits 0.35·h left of centre and the base 0.25·h right of it, spanning 15% to 85% of the
// height. With next false the same shape is mirrored.
QPixmap stepPicture(const QSize& size, bool next)
{
    const qreal w = size.width(), h = size.height();
    // Arabic reads right to left: the next verse lies to the left.
    QPolygonF tri;
    if (next)
        tri << QPointF(w / 2 - h * 0.35, h / 2) << QPointF(w / 2 + h * 0.25, h * 0.15) << QPointF(w / 2 + h * 0.25, h * 0.85);
    else
        tri << QPointF(w / 2 + h * 0.35, h / 2) << QPointF(w / 2 - h * 0.25, h * 0.15) << QPointF(w / 2 - h * 0.25, h * 0.85);
    return pictures::polygonOn(size, QColor(22, 78, 60), QColor(212, 175, 55), tri);
}

// Only the Base role changes, so the text and selection colours stay those of the widget's
// palette.
void cream(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, kCream);
    w->setPalette(p);
}

} // namespace

// Sura 1 starts at index 0, sura 2 at 7 and sura 3 at 293; a number outside 1..114 also gives 0.
int frmQuran::SuraStartIndex(int sura) { return VerseTables::suraStartIndex(sura); }

// Built from the included list on the first call and kept for the life of the process. LoadSuras
// puts it in Combo1, so combo row r is sura r + 1, which Combo1_Click depends on.
const QStringList& frmQuran::SuraNames()
{
    static const QStringList names = {
#include "quran/SuraNames.inc"
    };
    return names;
}

// Child controls are created in display order and parented to the window or a frame, so Qt deletes
// them with it; WA_DeleteOnClose deletes the window itself once it closes.
frmQuran::frmQuran(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmQuran"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QString(67, u' ') + QStringLiteral("القرآن الكريم"));
    setFixedSize(platform::sizeTw(11280, 7995));
    // Opened without an owner: centred on the screen.
    tk::centreOnScreen(this);
    setFont(platform::font(platform::MsSansSerif, 8.25));

    Image1 = new QLabel(this);
    tk::place(Image1, 0, 0, 11250, 1995);
    // The banner is painted for the label's current size, so this must come after the tk::place
    // call that sets that size.
    Image1->setPixmap(headerPicture(Image1->size()));

    // Text1 shows the verse selected in List3; being read-only, it can be selected and copied but
    // not edited.
    Text1 = new tk::MultiLineTextBox(this);
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setFont(platform::font(platform::TraditionalArabic, 18));
    cream(Text1);
    Text1->setRightToLeftLines();
    tk::place(Text1, 360, 320, 10545, 1350);

    // Label2 stays empty until List3_Click writes the verse number and sizes it.
    Label2 = new tk::Label(this);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->move(platform::px(720), platform::px(2040));
    Label3 = new tk::Label(QStringLiteral("تسلسل الآية في القرآن الكريم"), this);
    // The substitute font draws digits wider than the layout's: a four-digit number beside the
    // caption would otherwise run into its last word.
    Label3->setContentsMargins(platform::px(90), 0, 0, 0);
    Label3->move(platform::px(1080), platform::px(2040));
    Label3->adjustSize();
    Command4 = new tk::CommandButton(QStringLiteral("نسخ الآية"), this);
    Command4->setToolTip(QStringLiteral("نسخ الآية"));
    tk::place(Command4, 3360, 2040, 1095, 300);
    // Combo1, like List3, stays hidden until Form_Load has filled it; the edit text acts as the
    // prompt while no sura is selected.
    Combo1 = new tk::ComboBox(this, true);
    Combo1->setEditText(QStringLiteral("السور"));
    Combo1->setToolTip(QStringLiteral("اختيار السورة"));
    Combo1->setMaxVisibleItems(20);
    tk::place(Combo1, 4680, 2040, 2415, 315);
    Combo1->hide();
    Command2 = new tk::CommandButton(QString(), this);
    Command2->setToolTip(QStringLiteral("الآية السابقة"));
    tk::place(Command2, 7320, 2040, 1820, 350);
    // The icon is drawn 8 pixels smaller than the button in each direction, keeping a margin: a
    // 120 by 23 button gets a 112 by 15 picture.
    Command2->setIcon(stepPicture(Command2->size() - QSize(8, 8), false));
    Command2->setIconSize(Command2->size() - QSize(8, 8));
    Command1 = new tk::CommandButton(QString(), this);
    Command1->setToolTip(QStringLiteral("الآية التالية"));
    tk::place(Command1, 9240, 2040, 1820, 350);
    Command1->setIcon(stepPicture(Command1->size() - QSize(8, 8), true));
    Command1->setIconSize(Command1->size() - QSize(8, 8));

    // List3 receives the display table in Form_Load and is hidden until then.
    List3 = new tk::ListBox(this);
    cream(List3);
    List3->setFont(platform::font(platform::TraditionalArabic, 13));
    // Vowel marks reach above and below the line: give each row room for them.
    List3->setSpacing(2);
    tk::place(List3, 0, 2400, 11175, 2400);
    List3->hide();

    Frame1 = new tk::Frame(QString(), this);
    tk::place(Frame1, 80, 4800, 11135, 615);
    txtSearch = new tk::TextBox(Frame1);
    txtSearch->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    txtSearch->setToolTip(QStringLiteral("الكلمة المراد البحث عنها"));
    tk::place(txtSearch, 9240, 200, 1815, 300);
    Option1 = new tk::OptionButton(QStringLiteral("مستقلة"), Frame1);
    tk::place(Option1, 7560, 240, 1455, 255);
    // Option1 starts checked, so a search run before either option is chosen uses the blank-padded
    // form in cmdSearch_Click.
    Option1->setChecked(true);
    Option2 = new tk::OptionButton(QStringLiteral("جزء من غيرها"), Frame1);
    tk::place(Option2, 6720, 240, 1335, 255);
    cmdSearch = new tk::CommandButton(QStringLiteral("ابحث"), Frame1);
    cmdSearch->setToolTip(QStringLiteral("ابدأ البحث"));
    // Stays disabled until txtSearch_Change sees at least three characters.
    cmdSearch->setEnabled(false);
    tk::place(cmdSearch, 5400, 200, 1215, 300);
    Command3 = new tk::CommandButton(QStringLiteral("حفظ نتيجة البحث"), Frame1);
    Command3->setToolTip(QStringLiteral("حفظ نتيجة البحث"));
    tk::place(Command3, 3600, 200, 1455, 300);
    Label1_0 = new tk::Label(QStringLiteral("نتيجة البحث"), Frame1);
    Label1_0->move(platform::px(1710), platform::px(240));
    Label1_0->adjustSize();
    // Label4 receives the hit count after each search.
    Label4 = new tk::Label(Frame1);
    Label4->setAlignment(Qt::AlignCenter);
    Label4->move(platform::px(1065), platform::px(240));
    Label4->adjustSize();
    Label1_1 = new tk::Label(QStringLiteral("آية"), Frame1);
    Label1_1->move(platform::px(360), platform::px(240));
    Label1_1->adjustSize();

    List4 = new tk::ListBox(this);
    cream(List4);
    List4->setFont(platform::font(platform::TraditionalArabic, 13));
    List4->setSpacing(2);
    tk::place(List4, 0, 5520, 11175, 2400);

    // This hidden widget holds working controls that are never shown: List1 for the search table,
    // List2 for the matched plain items, Text2 for the search text, Label5 for the search kind and
    // Text3 for the last saved path. Their starting texts are overwritten by cmdSearch_Click and
    // Command3_Click.
    FrameHide = new QWidget(this);
    FrameHide->hide();
    List1 = new tk::ListBox(FrameHide);
    List2 = new tk::ListBox(FrameHide);
    Text2 = new tk::TextBox(FrameHide);
    Text2->setText(QStringLiteral("Text2"));
    Label5 = new tk::Label(QStringLiteral("Label5"), FrameHide);
    Text3 = new tk::TextBox(FrameHide);
    Text3->setText(QStringLiteral("Text3"));

    connect(Combo1, &tk::ComboBox::Click, this, &frmQuran::Combo1_Click);
    if (QLineEdit* edit = Combo1->lineEdit()) {
        // The sura list is picked from, never typed into.
        edit->setReadOnly(true);
    }
    connect(Command1, &tk::CommandButton::Click, this, &frmQuran::Command1_Click);
    connect(Command2, &tk::CommandButton::Click, this, &frmQuran::Command2_Click);
    connect(List3, &tk::ListBox::Click, this, &frmQuran::List3_Click);
    connect(Text1, &tk::MultiLineTextBox::Change, this, &frmQuran::Text1_Change);
    connect(Command4, &tk::CommandButton::Click, this, &frmQuran::Command4_Click);
    connect(txtSearch, &tk::TextBox::Change, this, &frmQuran::txtSearch_Change);
    connect(txtSearch, &tk::TextBox::GotFocus, this, &frmQuran::txtSearch_GotFocus);
    // Key presses go to a callback that takes the key code by reference, not to a signal.
    txtSearch->setKeyPress([this](int& k) { txtSearch_KeyPress(k); });
    connect(cmdSearch, &tk::CommandButton::Click, this, &frmQuran::cmdSearch_Click);
    connect(List4, &tk::ListBox::Click, this, &frmQuran::List4_Click);
    connect(List2, &tk::ListBox::Click, this, &frmQuran::List2_Click);
    connect(List1, &tk::ListBox::Click, this, &frmQuran::List1_Click);
    connect(Command3, &tk::CommandButton::Click, this, &frmQuran::Command3_Click);
}

// ---------------------------------------------------------------- reader

frmQuran::~frmQuran() { forget(this); }

void frmQuran::closeEvent(QCloseEvent* e)
{
    // Closing discards the tables and results; the next opening loads a fresh window.
    forget(this);
    e->accept();
}

// The plain loaders must run as 1..9 and the vocalised ones as 1..15, because each one appends its
// slice. Item k has to be verse k in both lists, and a different order would shift every verse
// number and every search hit. Selecting row 0 shows the first verse, and the title then reports
// the loaded count, 6236 when every slice loaded.
void frmQuran::Form_Load()
{
    LoadSuras();
    LoadPlainVerses1();
    LoadPlainVerses2();
    LoadPlainVerses3();
    LoadPlainVerses4();
    LoadPlainVerses5();
    LoadPlainVerses6();
    LoadPlainVerses7();
    LoadPlainVerses8();
    LoadPlainVerses9();
    LoadVocalisedVerses1();
    LoadVocalisedVerses2();
    LoadVocalisedVerses3();
    LoadVocalisedVerses4();
    LoadVocalisedVerses5();
    LoadVocalisedVerses6();
    LoadVocalisedVerses7();
    LoadVocalisedVerses8();
    LoadVocalisedVerses9();
    LoadVocalisedVerses10();
    LoadVocalisedVerses11();
    LoadVocalisedVerses12();
    LoadVocalisedVerses13();
    LoadVocalisedVerses14();
    LoadVocalisedVerses15();
    List3->show();
    Combo1->show();
    List3->setListIndex(0);
    setWindowTitle(QStringLiteral(" عدد آيات القرآن الكريم ") + QString::number(List3->ListCount()) + QStringLiteral(" آية "));
}

// Index -1 leaves no sura selected, so the prompt text set afterwards is shown in place of the
// first name.
void frmQuran::LoadSuras()
{
    Combo1->addItems(SuraNames());
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QStringLiteral("السور"));
}

// Each macro use defines one loader; for example, LoadVocalisedVerses2 appends
// vocalisedSliceItems(2), verses 282 to 575, to List3.
#define TALVIRA_PLAIN_LOADER(n) \
    void frmQuran::LoadPlainVerses##n() { List1->AddItems(VerseTables::plainSliceItems(n)); }
#define TALVIRA_VOCALISED_LOADER(n) \
    void frmQuran::LoadVocalisedVerses##n() { List3->AddItems(VerseTables::vocalisedSliceItems(n)); }
TALVIRA_PLAIN_LOADER(1)
TALVIRA_PLAIN_LOADER(2)
TALVIRA_PLAIN_LOADER(3)
TALVIRA_PLAIN_LOADER(4)
TALVIRA_PLAIN_LOADER(5)
TALVIRA_PLAIN_LOADER(6)
TALVIRA_PLAIN_LOADER(7)
TALVIRA_PLAIN_LOADER(8)
TALVIRA_PLAIN_LOADER(9)
TALVIRA_VOCALISED_LOADER(1)
TALVIRA_VOCALISED_LOADER(2)
TALVIRA_VOCALISED_LOADER(3)
TALVIRA_VOCALISED_LOADER(4)
TALVIRA_VOCALISED_LOADER(5)
TALVIRA_VOCALISED_LOADER(6)
TALVIRA_VOCALISED_LOADER(7)
TALVIRA_VOCALISED_LOADER(8)
TALVIRA_VOCALISED_LOADER(9)
TALVIRA_VOCALISED_LOADER(10)
TALVIRA_VOCALISED_LOADER(11)
TALVIRA_VOCALISED_LOADER(12)
TALVIRA_VOCALISED_LOADER(13)
TALVIRA_VOCALISED_LOADER(14)
TALVIRA_VOCALISED_LOADER(15)
#undef TALVIRA_PLAIN_LOADER
#undef TALVIRA_VOCALISED_LOADER

void frmQuran::Combo1_Click()
{
    // With no sura chosen, currentIndex is -1, giving 0, which returns. Choosing row 1 gives sura
    // 2, whose first verse is at index 7.
    const int sura = Combo1->currentIndex() + 1;
    if (sura < 1 || sura > 114)
        return;
    const int index = SuraStartIndex(sura);
    // Checked against the loaded count, so a list that loaded short is never given an index past
    // its end.
    if (index < List3->ListCount())
        List3->setListIndex(index);
}

// Steps to the next verse. At the last verse, index 6235, nothing happens; with nothing selected
// (-1), verse 0 is selected.
void frmQuran::Command1_Click()
{
    const int i = List3->ListIndex();
    if (i == VerseTables::VerseCount - 1)
        return;
    if (i + 1 < List3->ListCount())
        List3->setListIndex(i + 1);
}

// Steps to the previous verse. At index 0 nothing happens, and with nothing selected (-1), i - 1
// is -2, so nothing changes either.
void frmQuran::Command2_Click()
{
    const int i = List3->ListIndex();
    if (i == 0)
        return;
    if (i - 1 >= 0)
        List3->setListIndex(i - 1);
}

// Label2 shows the 1-based verse number: index 0 reads "1" and index 6235 reads "6236".
void frmQuran::List3_Click()
{
    Text1->setText(List3->Text());
    Label2->setCaption(QString::number(List3->ListIndex() + 1));
    Label2->adjustSize();
}

// Only at verse 288 is the text replaced, by the three stored pieces joined in order, which
// VerseTables gives as the same text as the stored whole item.
void frmQuran::Text1_Change()
{
    if (List3->ListIndex() == VerseTables::LongVerseIndex)
        Text1->setText(VerseTables::longVersePieces().join(QString()));
}

// Switches the keyboard to Arabic, then replaces the clipboard's contents with the verse shown in
// Text1.
void frmQuran::Command4_Click()
{
    ArabicKeyboard::SwitchKeyboard(QStringLiteral("a"));
    platform::clipboardClear();
    platform::clipboardSetText(Text1->Text());
}

// ---------------------------------------------------------------- search

void frmQuran::txtSearch_Change() { cmdSearch->setEnabled(txtSearch->Text().size() >= 3); }

// Typing into the search box always starts on the Arabic layout.
void frmQuran::txtSearch_GotFocus() { ArabicKeyboard::SwitchKeyboard(QStringLiteral("a")); }

// Key code 13, Enter, runs the search as the button does, but without the three-character rule
// that enables the button. FindInList still returns at once on blank text.
void frmQuran::txtSearch_KeyPress(int& KeyAscii)
{
    if (KeyAscii == 13)
        cmdSearch_Click();
}

// Old results are cleared first so that rows of List2, List4 and m_hitIndex keep matching. With
// Option1 the word is padded with a blank on each side; because every plain item starts and ends
// with a blank, " word " matches a whole word even at a verse's start or end. Option2 also matches
// inside longer words. Label5 keeps the chosen kind's caption for the saved file.
void frmQuran::cmdSearch_Click()
{
    List2->Clear();
    List4->Clear();
    m_hitIndex.clear();
    if (Option1->Value()) {
        Text2->setText(u' ' + txtSearch->Text() + u' ');
        Label5->setCaption(Option1->text());
    }
    if (Option2->Value()) {
        Text2->setText(txtSearch->Text());
        Label5->setCaption(Option2->text());
    }
    // Searches non-exactly, for every hit; Label4 then reports List4's row count.
    FindInList(List1, List2, Text2->Text(), false, true);
    Label4->setCaption(QString::number(List4->ListCount()));
    Label4->adjustSize();
}

// Without exact, both sides are lowered and each item is tested for containing the text; with
// exact, the whole item must equal the text as written. For each hit the source item goes to
// target. Without exact, List3's item at the same index also goes to List4 and the index goes to
// m_hitIndex, so row r of List2, List4 and m_hitIndex all describe one verse. With findAll false
// the scan stops at the first hit.
void frmQuran::FindInList(tk::ListBox* source, tk::ListBox* target, const QString& text, bool exact, bool findAll)
{
    if (text.trimmed().isEmpty())
        return;
    const int count = source->ListCount();
    const QString needle = text.toLower();
    QStringList hits, shown;
    for (int i = 0; i < count; ++i) {
        const QString item = source->List(i);
        const bool hit = exact ? item == text : item.toLower().contains(needle);
        if (!hit)
            continue;
        hits.append(item);
        if (!exact) {
            shown.append(List3->List(i));
            m_hitIndex.append(i);
        }
        if (!findAll)
            break;
    }
    // One batch per list: thousands of single appends would re-lay the list each time.
    target->AddItems(hits);
    if (!exact)
        List4->AddItems(shown);
}

// A result row selects the same row of List2, and List2_Click continues from there.
void frmQuran::List4_Click() { List2->setListIndex(List4->ListIndex()); }

// Row -1, nothing selected, and any row past m_hitIndex are ignored; otherwise List1 is moved to
// the hit's verse index.
void frmQuran::List2_Click()
{
    const int row = List2->ListIndex();
    if (row >= 0 && row < m_hitIndex.size())
        List1->setListIndex(m_hitIndex[row]);
}

// List1 and List3 share verse indexes, so the same index shows the vocalised form of the verse.
void frmQuran::List1_Click() { List3->setListIndex(List1->ListIndex()); }

// Does nothing when there are no results. Otherwise the file holds a header with the count and
// search kind, a blank line, and then one numbered row per result, such as "1-" followed by the
// verse, each ending in CR LF.
void frmQuran::Command3_Click()
{
    if (List4->ListCount() == 0)
        return;
    // Drive C: is the home folder, and the typed word cannot lead the name out of it.
    const QString path = platform::pathOnDriveC(QStringLiteral("نتيجة البحث عن ") + txtSearch->Text() + u'_'
                                                + Label5->Caption() + QStringLiteral(".txt"));
    Text3->setText(path);
    QString text = QStringLiteral(" عدد الآيات: ") + Label4->Caption() + QStringLiteral("  نوعية البحث: ")
        + Label5->Caption() + QStringLiteral("\r\n\r\n");
    for (int i = 0; i < List4->ListCount(); ++i)
        text += QString::number(i + 1) + u'-' + List4->List(i) + QStringLiteral("\r\n");
    // A file of that name stays as it was unless the whole new one reached the disk.
    QString error;
    if (!platform::writeTextUtf8(path, text, &error)) {
        platform::MsgBox(error, platform::vbOKOnly);
        return;
    }
    // Only after a successful write is the path reported and the file opened with the desktop's
    // default handler.
    platform::MsgBox(QStringLiteral(" حفظت النتيجة في   ") + QStringLiteral("\r\n") + platform::isolatedPath(path),
                     platform::vbOKOnly);
    platform::openWithDesktop(path);
}
