#include "measures/frmKafarat.h"

#include "measures/MeasuresTables.h"
#include "measures/NumberText.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "services/ArabicKeyboard.h"
#include "services/RegEdit.h"
#include "toolkit/FindInList.h"
#include "toolkit/Placement.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

using platform::MsgBox;
using tk::place;

namespace {

QPointer<frmKafarat>& current()
{
    static QPointer<frmKafarat> w;
    return w;
}

// The layouts were drawn on a desktop of this colour; the frames' white captions stand on it.
const QColor DesktopColor(58, 110, 165);

const QString Caption = QString(67, u' ') + QStringLiteral("الأوزان والمقادير والكفارات");
const QString NotFoundMessage = QStringLiteral("لا توجد هذه الكلمة ");
const QString LettersOnlyMessage = QStringLiteral("الرجاء كتابة ثلاثة أحرف إنجليزية فقط");
const QString LabelSecondLine = QStringLiteral("في المربع الأخضر واضغط على ( = ) لتحصل على قيمة");
const QString LabelTail = QStringLiteral("  بالعملة المحلية في المربع الأزرق");

void fillWith(QWidget* w, const QColor& back)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Only the frame's own caption: the boxes and lists inside keep their dark text on white.
void colourText(QWidget* w, const QColor& fore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, fore);
    w->setPalette(p);
}

void colourBox(QWidget* w, const QColor& back, const QColor& fore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Text, fore);
    w->setPalette(p);
}

QFont sans(double points, bool bold = false) { return platform::font(platform::MsSansSerif, points, bold); }

// The window's own icon: a pair of scales in the sixteen colours of the old palettes, drawn without
// smoothing so that no other colour comes in.
QIcon scalesIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor navy(0, 0, 128), gold(255, 255, 0), olive(128, 128, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawRect(15, 4, 2, 23);    // post
    p.drawRect(9, 27, 14, 3);    // foot
    p.drawRect(4, 6, 24, 2);     // beam
    p.drawRect(14, 2, 4, 3);     // knob
    p.setPen(navy);
    p.drawLine(5, 8, 2, 18);     // cords
    p.drawLine(5, 8, 9, 18);
    p.drawLine(26, 8, 23, 18);
    p.drawLine(26, 8, 30, 18);
    p.setPen(olive);
    p.setBrush(gold);
    p.drawChord(QRect(1, 13, 10, 9), 180 * 16, 180 * 16);   // pans
    p.drawChord(QRect(22, 13, 10, 9), 180 * 16, 180 * 16);
    return QIcon(pm);
}

// The list boxes the layout was drawn with show whole rows only: a list gives up the part of a row
// at its foot. The topic list needs this, as its drawn height would hang below the window's edge.
void showWholeRows(QListWidget* list)
{
    const int frame = 2 * list->frameWidth();
    const int row = list->count() > 0 ? list->sizeHintForRow(0) : QFontMetrics(list->font()).height();
    if (row <= 0)
        return;
    const int rows = std::max(1, (list->height() - frame) / row);
    list->resize(list->width(), rows * row + frame);
}

// The currency instruction fills its label to the last line in the font the layout was drawn with.
// The fonts that stand in for it here have taller lines, so when the caption would run past the
// frame's lower edge its lines are set closer together; otherwise it is drawn like any label.
class InstructionLabel : public tk::Label {
public:
    using tk::Label::Label;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        const QFontMetricsF fm(font());
        QTextOption opt(QStyle::visualAlignment(layoutDirection(), alignment()));
        opt.setTextDirection(layoutDirection());
        opt.setWrapMode(QTextOption::WordWrap);
        QTextLayout layout(text(), font());
        layout.setTextOption(opt);
        layout.beginLayout();
        QList<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            lines.append(line);
        }
        layout.endLayout();
        const int visible = parentWidget() ? std::min(height(), parentWidget()->height() - y()) : height();
        const qreal needed = (lines.size() - 1) * fm.lineSpacing() + fm.height();
        if (lines.size() < 2 || needed <= visible) {
            tk::Label::paintEvent(e);
            return;
        }
        const qreal pitch = std::max(fm.ascent(), (visible - fm.height()) / (lines.size() - 1));
        for (int i = 0; i < lines.size(); ++i)
            lines[i].setPosition(QPointF(0, i * pitch));
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        layout.draw(&p, QPointF(0, 0));
    }
};

bool isPriceCharacter(int code)
{
    return (code >= '0' && code <= '9') || code == '.';
}

} // namespace

// ---- The one instance

frmKafarat* frmKafarat::instance()
{
    if (!current()) {
        auto* w = new frmKafarat;
        current() = w;
        w->Form_Load();
    }
    return current();
}

frmKafarat* frmKafarat::loaded() { return current(); }

void frmKafarat::showWindow()
{
    const bool fresh = !current();
    frmKafarat* w = instance();
    if (fresh) {
        // Shown without an owner: centred on the screen.
        tk::centreOnScreen(w);
    }
    tk::bringToFront(w);
}

QString frmKafarat::exchangeSettingPath() { return RegEdit::SettingsKey + QStringLiteral("Exchange"); }

frmKafarat::frmKafarat()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmKafarat"));
    setWindowTitle(Caption);
    setLayoutDirection(Qt::RightToLeft);
    setWindowIcon(scalesIcon());
    setFont(sans(8.25));
    setFixedSize(platform::sizeTw(11280, 7935));
    fillWith(this, DesktopColor);
    buildControls();
}

frmKafarat::~frmKafarat()
{
    if (current() == this)
        current() = nullptr;
}

void frmKafarat::buildControls()
{
    const QColor white(255, 255, 255);

    Frame3 = new tk::Frame(QStringLiteral("المقدار بالغرام"), this);
    place(Frame3, 3720, 8160, 2775, 615);
    fillWith(Frame3, DesktopColor);
    colourText(Frame3, white);
    Frame3->hide();
    txtgram = new tk::TextBox(Frame3);
    place(txtgram, 600, 240, 1455, 300);
    txtgram->setAlignment(Qt::AlignCenter);
    txtgram->setMaxLength(7);
    txtgram->setLayoutDirection(Qt::LeftToRight);

    picRight = new QWidget(this);
    place(picRight, 7845, 120, 3420, 7815);
    fillWith(picRight, DesktopColor);

    Frame2 = new tk::Frame(QStringLiteral("X"), picRight);
    place(Frame2, 0, 360, 3255, 4695);
    fillWith(Frame2, DesktopColor);
    colourText(Frame2, white);
    Frame2->setFont(sans(9.75, true));
    // Read left to right: its close mark "X" stands at the panel's left corner.
    Frame2->setLayoutDirection(Qt::LeftToRight);
    Frame2->hide();
    List2 = new tk::ListBox(Frame2);
    place(List2, 120, 240, 3015, 4350);
    List2->setLayoutDirection(Qt::RightToLeft);
    List2->setFont(sans(8.25));
    List2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Picture1 = new QWidget(picRight);
    place(Picture1, 0, 0, 3300, 375);
    fillWith(Picture1, DesktopColor);
    cmdSearch = new tk::CommandButton(QStringLiteral("ابحث"), Picture1);
    place(cmdSearch, 0, 0, 1215, 375);
    cmdSearch->setEnabled(false);
    txtSearch = new tk::TextBox(Picture1);
    place(txtSearch, 1320, 0, 1935, 375);
    txtSearch->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);

    List1 = new tk::ListBox(picRight);
    place(List1, 0, 480, 3300, 7260);
    List1->setFont(sans(9.75));
    List1->setSorted(true);
    // Like the list boxes the layout was drawn with: no sideways scrolling; a title too long for the
    // pane ends in an ellipsis.
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    picLeft = new QWidget(this);
    place(picLeft, 0, 0, 7815, 7935);
    fillWith(picLeft, DesktopColor);

    Frame1 = new tk::Frame(QString(), picLeft);
    place(Frame1, 0, 5520, 7695, 2415);
    fillWith(Frame1, DesktopColor);
    Frame1->setLayoutDirection(Qt::LeftToRight);
    Frame1->hide();

    Frame4 = new tk::Frame(QStringLiteral(" نوع العملة"), Frame1);
    place(Frame4, 4800, 240, 2775, 1245);
    fillWith(Frame4, DesktopColor);
    colourText(Frame4, white);
    Frame4->setLayoutDirection(Qt::RightToLeft);
    ComExchange = new tk::ComboBox(Frame4, true);
    place(ComExchange, 120, 240, 2535, 315);
    Label1 = new InstructionLabel(
        QStringLiteral("اختر عملة دولة من القائمة أو اكتب ثلاثة أحرف من عملتك باللغة الإنجليزية في المربع الأصفر"), Frame4);
    place(Label1, -100, 600, 2765, 675);
    Label1->setForeColor(white);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);

    txtExchange = new tk::TextBox(Frame1);
    place(txtExchange, 3240, 1920, 615, 300);
    colourBox(txtExchange, QColor(255, 255, 0), QColor(0, 0, 192));
    txtExchange->setMaxLength(3);
    txtExchange->setText(QStringLiteral("BHD"));

    cmdClear = new tk::CommandButton(QStringLiteral("مسح"), Frame1);
    place(cmdClear, 120, 1920, 735, 300);
    cmdClear->setEnabled(false);

    txtPrice = new tk::TextBox(Frame1);
    place(txtPrice, 960, 1920, 1335, 300);
    colourBox(txtPrice, QColor(0, 0, 255), white);
    txtPrice->setLocked(true);
    txtPrice->setFont(sans(8.25, true));
    txtPrice->setToolTip(QStringLiteral("القيمة الحالية"));

    txtWrit = new tk::TextBox(Frame1);
    place(txtWrit, 3960, 1920, 735, 300);
    colourBox(txtWrit, QColor(0, 255, 0), QColor(0, 0, 255));
    txtWrit->setFont(sans(8.25, true));
    txtWrit->setToolTip(QStringLiteral("اكتب قيمة الغرام بالعملة المطلوبة"));

    cmdEqual = new tk::CommandButton(QStringLiteral("="), Frame1);
    place(cmdEqual, 2400, 1900, 735, 360);
    cmdEqual->setEnabled(false);
    cmdEqual->setFont(sans(13.5, true));
    cmdEqual->setToolTip(QStringLiteral("اضغط"));

    const auto instructionLabel = [&](const QColor& back, int left, int top) {
        auto* l = new tk::Label(Frame1);
        l->setWordWrap(true);
        place(l, left, top, 4635, 1515);
        l->setBackColor(back);
        l->setForeColor(QColor(0, 0, 0));
        l->setFont(sans(9.75));
        l->setLayoutDirection(Qt::RightToLeft);
        l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
        l->setWordWrap(true);
        l->hide();
        return l;
    };
    lblSilver = instructionLabel(QColor(192, 192, 192), 45, 165);
    lblGold = instructionLabel(QColor(255, 128, 0), 40, 160);

    txtMemo = new tk::MultiLineTextBox(picLeft);
    place(txtMemo, 0, 0, 7575, 5415);
    txtMemo->setReadOnly(true);
    txtMemo->setFont(sans(9.75));
    txtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMemo->setRightToLeftLines();

    // Earlier controls of the definition lie in front of later ones.
    Frame2->raise();
    lblSilver->raise();

    setTabOrder(txtSearch, cmdSearch);
    setTabOrder(cmdSearch, List2);
    setTabOrder(List2, List1);
    setTabOrder(List1, txtWrit);
    setTabOrder(txtWrit, cmdEqual);
    setTabOrder(cmdEqual, txtMemo);
    setTabOrder(txtMemo, txtPrice);
    setTabOrder(txtPrice, cmdClear);
    setTabOrder(cmdClear, txtExchange);
    setTabOrder(txtExchange, ComExchange);
    setTabOrder(ComExchange, txtgram);
    txtSearch->setFocus();

    connect(cmdSearch, &tk::CommandButton::Click, this, &frmKafarat::cmdSearch_Click);
    connect(txtSearch, &tk::TextBox::Change, this, &frmKafarat::txtSearch_Change);
    connect(txtSearch, &tk::TextBox::GotFocus, this, &frmKafarat::txtSearch_GotFocus);
    txtSearch->setKeyPress([this](int& k) { txtSearch_KeyPress(k); });
    connect(List2, &tk::ListBox::Click, this, &frmKafarat::List2_Click);
    connect(List1, &tk::ListBox::Click, this, &frmKafarat::List1_Click);
    connect(cmdEqual, &tk::CommandButton::Click, this, &frmKafarat::cmdEqual_Click);
    connect(cmdClear, &tk::CommandButton::Click, this, &frmKafarat::cmdClear_Click);
    connect(txtWrit, &tk::TextBox::Change, this, &frmKafarat::txtWrit_Change);
    txtWrit->setKeyPress([this](int& k) { txtWrit_KeyPress(k); });
    txtgram->setKeyPress([this](int& k) { txtgram_KeyPress(k); });
    connect(ComExchange, &tk::ComboBox::Click, this, &frmKafarat::ComExchange_Click);
    txtExchange->setKeyPress([this](int& k) { txtExchange_KeyPress(k); });

    Frame2->installEventFilter(this);
    ComExchange->installEventFilter(this);
    if (ComExchange->lineEdit())
        ComExchange->lineEdit()->installEventFilter(this);
    picLeft->installEventFilter(this);
    picRight->installEventFilter(this);
    // The panes already have their size: fit them now, as their first resize would.
    picLeft_Resize();
    picRight_Resize();
}

bool frmKafarat::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Resize) {
        if (watched == picLeft)
            picLeft_Resize();
        else if (watched == picRight)
            picRight_Resize();
    } else if (watched == Frame2 && e->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            Frame2_Click();
    } else if ((watched == ComExchange || watched == ComExchange->lineEdit()) && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Tab moves the focus on and types nothing into the chooser.
        const bool focusKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        int code = tk::keyAsciiOf(key);
        if (code >= 0 && !focusKey) {
            ComExchange_KeyPress(code);
            if (code == 0)
                return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- Loading and unloading

void frmKafarat::Form_Load()
{
    // The list is still empty: this only shows the saved name; its code follows once the list is filled.
    ComExchange->setText(RegEdit::ReadSetting(exchangeSettingPath()));
    LoadTopics();
    LoadCurrencies();
    // The sums must carry the code of the currency the chooser shows: a restored name that is one of
    // the list's gives its code as choosing it does. An empty or unknown text leaves the first code.
    ComExchange_Click();
}

void frmKafarat::Form_Unload() { RegEdit::WriteSetting(exchangeSettingPath(), ComExchange->Text()); }

void frmKafarat::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    e->accept();
    // Gone for the program from now on: the next showing loads a new window.
    if (current() == this)
        current() = nullptr;
}

void frmKafarat::LoadTopics()
{
    for (const measures::TopicEntry& t : measures::TopicTable())
        List1->AddItem(t.Title);
}

void frmKafarat::LoadCurrencies()
{
    // Filling the list must not replace the restored text with the first name.
    const QString shown = ComExchange->Text();
    for (const measures::CurrencyEntry& c : measures::CurrencyTable())
        ComExchange->AddItem(c.Name);
    ComExchange->model()->sort(0);
    ComExchange->setCurrentIndex(-1);
    ComExchange->setText(shown);
}

// ---- Pane fitting

void frmKafarat::picLeft_Resize()
{
    const int w = platform::twips(picLeft->width());
    const int h = platform::twips(picLeft->height());
    const int frameHeight = 2415;
    const int memoWidth = w - 80;
    const int memoHeight = h - frameHeight - 40;
    place(txtMemo, 0, 0, memoWidth, memoHeight);
    place(Frame1, 0, memoHeight, 7695, frameHeight);
}

void frmKafarat::picRight_Resize()
{
    const int w = platform::twips(picRight->width());
    const int h = platform::twips(picRight->height());
    const int stripWidth = 3300, stripHeight = 375;
    const int listHeight = h - stripHeight - 20;
    const int listWidth = w;
    place(List1, w - listWidth - 80, 480, listWidth, listHeight);
    showWholeRows(List1);
    const int stripLeft = w - stripWidth;
    place(Picture1, stripLeft, 0, stripWidth, stripHeight);
    place(Frame2, stripLeft, 360, 3255, 4695);
}

// ---- Topic search

void frmKafarat::cmdSearch_Click()
{
    List2->Clear();
    tk::FindInList(List1, List2, txtSearch->Text(), false, true);
    if (List2->ListCount() == 0) {
        MsgBox(NotFoundMessage, platform::vbOKOnly);
        Frame2->hide();
        txtSearch->setFocus();
        return;
    }
    Frame2->show();
}

void frmKafarat::txtSearch_Change() { cmdSearch->setEnabled(!txtSearch->Text().isEmpty()); }

void frmKafarat::txtSearch_KeyPress(int& KeyAscii)
{
    // Enter searches even while the button is disabled.
    if (KeyAscii == 13)
        cmdSearch_Click();
}

void frmKafarat::txtSearch_GotFocus() { ArabicKeyboard::SwitchKeyboard(QStringLiteral("a")); }

void frmKafarat::Frame2_Click() { Frame2->hide(); }

void frmKafarat::List2_Click() { List1->selectText(List2->Text()); }

// ---- Topic display

void frmKafarat::List1_Click()
{
    txtWrit->setText(QString());
    txtPrice->setText(QString());
    const QString title = List1->Text();
    const QString tail = QStringLiteral("\r\n") + LabelSecondLine + QStringLiteral("\r\n") + title + LabelTail;
    lblSilver->setCaption(QStringLiteral("بعدما تختار نوع العملة اكتب سعر غرام الفضة الخالصة") + tail);
    lblGold->setCaption(QStringLiteral("بعدما تختار نوع العملة اكتب سعر غرام الذهب الخالص") + tail);

    const measures::TopicEntry* topic = measures::findTopic(title);
    if (!topic)
        return;
    txtMemo->setText(topic->Text);
    if (topic->Metal == measures::MetalKind::None) {
        Frame1->hide();
        return;
    }
    txtgram->setText(topic->Grams);
    Frame1->show();
    const bool gold = topic->Metal == measures::MetalKind::Gold;
    lblGold->setVisible(gold);
    lblSilver->setVisible(!gold);
}

// ---- Gram price calculator

void frmKafarat::cmdEqual_Click()
{
    const std::optional<double> grams = measures::readNumber(txtgram->Text());
    const std::optional<double> price = measures::readNumber(txtWrit->Text());
    // A price beyond the range of a double, or a product beyond it, leaves the result as it was.
    if (grams && price) {
        if (const std::optional<QString> value = measures::numberText(*price * *grams))
            txtPrice->setText(txtExchange->Text() + QLatin1Char(' ') + *value);
    }

    const measures::ZakatDueEntry* due = measures::findZakatDue(List1->Text());
    if (!due)
        return;
    const QString code = txtExchange->Text();
    const std::optional<double> priceAgain = measures::readNumber(txtWrit->Text());
    if (!priceAgain)
        return;
    const std::optional<QString> amount = measures::numberText(*priceAgain * due->Grams);
    if (!amount)
        return;
    MsgBox(QStringLiteral(" وفيها \r\n\r\n") + code + QLatin1Char(' ') + *amount, platform::vbOKOnly);
}

void frmKafarat::cmdClear_Click()
{
    txtWrit->setText(QString());
    txtPrice->setText(QString());
    txtWrit->setFocus();
}

void frmKafarat::txtWrit_Change()
{
    const bool any = !txtWrit->Text().isEmpty();
    cmdEqual->setEnabled(any);
    cmdClear->setEnabled(any);
}

void frmKafarat::txtWrit_KeyPress(int& KeyAscii)
{
    txtgram_KeyPress(KeyAscii);
    if (KeyAscii == 13)
        cmdEqual_Click();
}

void frmKafarat::txtgram_KeyPress(int& KeyAscii)
{
    // Control keys (Backspace, Enter, copy, paste, cut, undo) pass unjudged, so pasted text is not filtered.
    if (KeyAscii > 26 && !isPriceCharacter(KeyAscii))
        KeyAscii = 0;
}

// ---- Currency chooser and code box

void frmKafarat::ComExchange_Click()
{
    if (const measures::CurrencyEntry* c = measures::findCurrency(ComExchange->Text()))
        txtExchange->setText(c->Code);
}

void frmKafarat::ComExchange_KeyPress(int& KeyAscii) { KeyAscii = 0; }

void frmKafarat::txtExchange_KeyPress(int& KeyAscii)
{
    if (KeyAscii <= 26)
        return;
    const bool latinLetter = (KeyAscii >= 'a' && KeyAscii <= 'z') || (KeyAscii >= 'A' && KeyAscii <= 'Z');
    if (latinLetter)
        return;
    MsgBox(LettersOnlyMessage, platform::vbOKOnly);
    KeyAscii = 0;
}
