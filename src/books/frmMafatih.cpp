/*
 * Runs a book browser with a category list, a visible title list, and a hidden frame holding the
 * full title list, a filter text box and status labels. Form_Load opens the shared viewer, reads
 * the book and fills the categories. Choosing a category puts its filter into the hidden text box,
 * whose change refills the visible list from the full one. Each row carries the index of its book
 * piece, and clicking a row sends that piece's body to the viewer.
 */
#include "books/frmMafatih.h"

#include "books/frmShow.h"
#include "books/modTips.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "toolkit/FindInList.h"

#include <QCloseEvent>

namespace {

// Each row keeps the piece of the book it stands for, so that a click shows that very entry even
// when another title begins with the same words or the same title comes twice.
constexpr int PieceRole = Qt::UserRole + 1;

void styleList(tk::ListBox* list)
{
    // Both visible lists get the same font, direction and colours.
    list->setFont(platform::font(platform::TraditionalArabic, 18));
    list->setLayoutDirection(Qt::RightToLeft);
    QPalette p = list->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    list->setPalette(p);
}

} // namespace

const frmMafatih::Category frmMafatih::CategoryTable[37] = {
    {u"جميع العناوين", u"جميع العناوين"},
    {u"تعقيب الصلوات", u"تعقِيب"},
    {u"أدعية الأيام", u"يَوْمُ"},
    {u"الدَّعَواتِ المَشهُورة", u"دُعاءُ"},
    {u"أدعية متفرقة", u"دُعَاء"},
    {u"ليلة الجمعة ويومها", u"الْجُمُعَةِ"},
    {u"التوسل", u"تَوَسُل"},
    {u"صلوات المعصومين عليهم السلام", u"صَلاَة"},
    {u"صلوات متفرقة", u"صلاَة"},
    {u"لقَضاءِ الحوائِج", u"لقَضاءِ الحوائِج"},
    {u"الزيارات", u"زِيَاَرَ"},
    {u"المناجات", u"مُناجاة"},
    {u"أعمال عامة", u"أَعْمَال"},
    {u"أعمال شهر رجب", u"رَجَب"},
    {u"أعمال شهر شعبان", u"شَعْبان"},
    {u"أعمال شهر رمضان", u"رَمَضان"},
    {u"أعمال شهر شوال", u"شَوال"},
    {u"أعمال شهر ذو القعدة", u"ذي القعدة"},
    {u"أعمال شهر ذو الحجة", u"ذي الحجة"},
    {u"أعمال شهر محرم", u"مُحَرم"},
    {u"أعمال شهر صفر", u"صَفر"},
    {u"أعمال شهر ربيع الأول", u"ربيع الأول"},
    {u"أعمال شهر ربيع الثاني", u"ربيع الثاني"},
    {u"أعمال شهر جمادى الأولى", u"جمادى الأولى"},
    {u"أعمال شهر جمادى الثانية", u"جمادى الثانية"},
    {u"الصلوات على الحجج الطاهرين عليهم السلام", u"الْصَّلاة"},
    {u"في اعمال عامة الشهور", u"في اعمال عامة الشهور"},
    {u"آداب السفر", u"آداب السفر"},
    {u"بعض المساجد المشهورة", u"مَسجِد"},
    {u"الكوفة ومسجدها وأعماله", u"الكوفة ومسجدها وأعماله"},
    {u"في فضل تربة الحُسَين عليه السلام", u"في فضل تربة الحُسَين عليه السلام"},
    {u"حديث الكساء", u"حديث الكساء"},
    {u"في آثار بعض السور والآيات", u"في آثار بعض السور والآيات"},
    {u"أحكام الأموات", u"مَيّت"},
    {u"ذكر عدة أدعية وعوذات موجزات", u"ذكر عدة أدعية وعوذات موجزات"},
    {u"العوذات", u"عَوْذة"},
    {u"الأحراز", u"حُرز"},
};

// The first category's caption doubles as the value meaning no filter; Text2_Change compares
// against it.
const QString frmMafatih::AllTitles = QString::fromUtf16(frmMafatih::CategoryTable[0].caption);

frmMafatih::frmMafatih()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    // Closing deletes the window, so the destructor runs right after closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    // The design caption stands until the load names the first category.
    setWindowTitle(QString(67, u' ') + QStringLiteral("مفاتيح الجنان"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(pal);
    // The window's fixed size is given in twips.
    setFixedSize(platform::sizeTw(11115, 7740));

    listTitle = new tk::ListBox(this);
    tk::place(listTitle, 7920, 45, 3135, 7620);
    styleList(listTitle);
    List1 = new tk::ListBox(this);
    tk::place(List1, 45, 45, 7815, 7620);
    styleList(List1);

    // The frame sits at 8000 twips down, past the 7740-twip window height, and is hidden as well.
    // Its controls hold state but are never seen.
    FrameHide = new tk::Frame(QString(), this);
    tk::place(FrameHide, 0, 8000, 4095, 3735);
    FrameHide->hide();
    lisTemp = new tk::ListBox(FrameHide);
    lisTemp->hide();
    Text2 = new tk::TextBox(FrameHide);
    Label1 = new tk::Label(FrameHide);
    Label3 = new tk::Label(FrameHide);

    connect(listTitle, &tk::ListBox::Click, this, &frmMafatih::listTitle_Click);
    connect(Text2, &tk::TextBox::Change, this, &frmMafatih::Text2_Change);
    connect(List1, &tk::ListBox::Click, this, &frmMafatih::List1_Click);
}

frmMafatih::~frmMafatih()
{
    // forget runs both here and in closeEvent, so dropping the instance does not depend on which
    // path comes first.
    forget(this);
}

void frmMafatih::closeEvent(QCloseEvent* e)
{
    forget(this);
    e->accept();
}

void frmMafatih::Form_Load()
{
    // The viewer is shown and given this window before the book is read.
    frmShow* viewer = frmShow::instance();
    viewer->showWindow();
    viewer->placeList(this);
    ReadTips();
    for (const Category& c : CategoryTable)
        listTitle->AddItem(QString::fromUtf16(c.caption));
    // The first entry is the all-titles category.
    listTitle->setListIndex(0);
}

void frmMafatih::ReadTips()
{
    // The window is shown and raised before the file is read, so it is up while the list fills.
    show();
    raise();
    const QString path = modTips::BookFilePath();
    // A missing book leaves the title list empty and puts the path in the status instead.
    if (modTips::FileExists(path)) {
        // A file that cannot be read ends the read without a status, as the load ignores it.
        if (const std::optional<QString> text = modTips::ReadTextFile(path))
            LoadList(*text);
    } else {
        Label3->setCaption(modTips::NotFoundStatus(path));
    }
}

void frmMafatih::addTitleRow(tk::ListBox* list, const QString& title, qsizetype piece)
{
    list->AddItem(title);
    // The new row is the last one, so its index is count minus 1. Its piece index goes under
    // PieceRole.
    list->item(list->count() - 1)->setData(PieceRole, QVariant::fromValue(piece));
}

void frmMafatih::LoadList(const QString& sIn)
{
    lisTemp->Clear();
    // The split is kept in modTips::TipEntries. Each row's piece number indexes into it, and
    // ShowTip reads from it.
    modTips::TipEntries = modTips::SplitAtMarker(sIn, modTips::TipMarker);
    for (const modTips::TitleRow& row : modTips::ListTitles(modTips::TipEntries))
        addTitleRow(lisTemp, row.title, row.piece);
    lisTemp->update();
    Label3->setCaption(modTips::LoadedStatus(modTips::TipEntries.size()));
}

void frmMafatih::ShowTip(qsizetype piece, const QString& title)
{
    // Piece numbers outside the current entries are ignored.
    if (piece < 0 || piece >= modTips::TipEntries.size())
        return;
    frmShow::instance()->setEntryText(modTips::GetEntryBody(modTips::TipEntries.at(piece), modTips::SHFMarker));
    Label1->setCaption(title);
}

void frmMafatih::listTitle_Click()
{
    const QString caption = listTitle->Text();
    // Every category is checked. An unknown caption leaves Text2 as it was.
    for (const Category& c : CategoryTable) {
        if (caption == QString::fromUtf16(c.caption))
            Text2->setText(QString::fromUtf16(c.filter));
    }
    // List1 is then set to its first row, and the window takes the category's caption.
    List1->setListIndex(0);
    setWindowTitle(caption);
}

void frmMafatih::Text2_Change()
{
    List1->Clear();
    // With no filter, every row is copied with its piece number.
    if (Text2->Text() == AllTitles) {
        for (int i = 0; i < lisTemp->count(); ++i)
            addTitleRow(List1, lisTemp->List(i), lisTemp->item(i)->data(PieceRole).value<qsizetype>());
        return;
    }
    // Otherwise only the rows findInListHits returns are copied, in the order it gives, each
    // keeping its piece number.
    for (int i : tk::findInListHits(lisTemp->Items(), Text2->Text(), false, true))
        addTitleRow(List1, lisTemp->List(i), lisTemp->item(i)->data(PieceRole).value<qsizetype>());
}

void frmMafatih::List1_Click()
{
    const QListWidgetItem* row = List1->currentItem();
    // With no current row, nothing is shown.
    if (!row)
        return;
    // The row's stored piece is used rather than its text, so duplicate titles each open their own
    // entry.
    ShowTip(row->data(PieceRole).value<qsizetype>(), row->text());
    frmShow::instance()->setWindowTitle(row->text());
}
