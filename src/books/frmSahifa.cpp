/*
 * Loads the Sahifa book file into a list of entry titles and shows a chosen entry in the shared
 * viewer. Form_Load places this window beside the viewer and calls ReadTips, which shows the
 * window and reads the file. LoadSHF splits the text into modTips::SHFEntries and fills List1,
 * keeping each row's entry index in the row itself. A click reads that index back, and ShowSHF
 * hands that entry's body to the viewer, so the list and SHFEntries must come from the same load.
 */
#include "books/frmSahifa.h"

#include "books/frmShow.h"
#include "books/modTips.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"

#include <QCloseEvent>

namespace {

// LoadSHF stores each row's index into modTips::SHFEntries under this role, and List1_Click reads
// it back.
constexpr int PieceRole = Qt::UserRole + 1;

} // namespace

frmSahifa::frmSahifa()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("   الصحيفة السجادية"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 64, 0));
    setPalette(pal);
    setFixedSize(platform::sizeTw(3735, 7275));

    List1 = new tk::ListBox(this);
    tk::place(List1, 120, 120, 3495, 7080);
    List1->setFont(platform::font(platform::TraditionalArabic, 18));
    List1->setLayoutDirection(Qt::RightToLeft);
    QPalette lp = List1->palette();
    lp.setColor(QPalette::Base, QColor(254, 254, 228));
    lp.setColor(QPalette::Text, Qt::black);
    List1->setPalette(lp);

    FrameHide = new tk::Frame(QString(), this);
    tk::place(FrameHide, 0, 7600, 3735, 2000);
    FrameHide->hide();
    Label1 = new tk::Label(FrameHide);
    Label3 = new tk::Label(FrameHide);

    connect(List1, &tk::ListBox::Click, this, &frmSahifa::List1_Click);
}

frmSahifa::~frmSahifa()
{
    forget(this);
}

void frmSahifa::closeEvent(QCloseEvent* e)
{
    forget(this);
    e->accept();
}

void frmSahifa::Form_Load()
{
    frmShow::instance()->placeList(this);
    ReadTips();
    // The caption becomes the number of rows loaded; for example, 54 titles give "54", and a file
    // that was not read leaves whatever the list held before.
    setWindowTitle(QString::number(List1->count()));
}

void frmSahifa::ReadTips()
{
    show();
    raise();
    const QString path = modTips::BookFilePath();
    // A missing file only changes the status label and leaves the list as it was. A failed read
    // changes neither the list nor the status.
    if (modTips::FileExists(path)) {
        if (const std::optional<QString> text = modTips::ReadTextFile(path))
            LoadSHF(*text);
    } else {
        Label3->setCaption(modTips::NotFoundStatus(path));
    }
}

void frmSahifa::LoadSHF(const QString& ssIn)
{
    List1->Clear();
    modTips::SHFEntries = modTips::SplitAtMarker(ssIn, modTips::SHFMarker);
    for (const modTips::TitleRow& row : modTips::ListTitles(modTips::SHFEntries)) {
        List1->AddItem(row.title);
        // The row just added is the last one, so count() - 1 addresses it. Its index travels with
        // the row, so the title order need not match the entry order.
        List1->item(List1->count() - 1)->setData(PieceRole, QVariant::fromValue(row.piece));
    }
    List1->update();
    Label3->setCaption(modTips::LoadedStatus(modTips::SHFEntries.size()));
}

void frmSahifa::ShowSHF(qsizetype piece, const QString& title)
{
    // An index outside the current entries is ignored, and the viewer and Label1 keep what they
    // showed.
    if (piece < 0 || piece >= modTips::SHFEntries.size())
        return;
    frmShow::instance()->setEntryText(modTips::GetEntryBody(modTips::SHFEntries.at(piece), modTips::TipMarker));
    Label1->setCaption(title);
}

void frmSahifa::List1_Click()
{
    const QListWidgetItem* row = List1->currentItem();
    if (!row)
        return;
    ShowSHF(row->data(PieceRole).value<qsizetype>(), row->text());
    frmShow::instance()->setWindowTitle(row->text());
}
