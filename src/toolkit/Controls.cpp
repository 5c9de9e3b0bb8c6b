#include "toolkit/Controls.h"

#include "platform/Twips.h"

#include <QKeyEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextOption>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace tk {

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(platform::rectTw(left, top, width, height));
}

QFont fittedFont(QFont font, const QStringList& texts, int width, int height)
{
    constexpr qreal Step = 0.25;
    constexpr qreal Smallest = 6;
    const auto fits = [&](const QFont& f) {
        const QFontMetrics whole(f);
        if (height > 0 && whole.ascent() + whole.descent() > height)
            return false;
        const QFontMetricsF fm(f);
        for (const QString& t : texts)
            if (fm.horizontalAdvance(t) > width)
                return false;
        return true;
    };
    while (!fits(font) && font.pointSizeF() - Step >= Smallest)
        font.setPointSizeF(font.pointSizeF() - Step);
    return font;
}

void bringToFront(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

int keyAsciiOf(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    // Delete edits the text but types no character (X11 still hands it the DEL code).
    case Qt::Key_Delete: return -1;
    default: break;
    }
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return e->key() - Qt::Key_A + 1;
    const QString t = e->text();
    if (t.size() == 1 && !t.at(0).isNull())
        return t.at(0).unicode();
    return -1;
}

namespace {

// Runs the filter; true when the event should go on unchanged, false when it was dropped or replaced.
template <typename Widget>
bool filterKey(Widget* w, const KeyPressFilter& filter, QKeyEvent* e, const std::function<void(QKeyEvent*)>& base)
{
    if (!filter)
        return true;
    const int code = keyAsciiOf(e);
    if (code < 0)
        return true;
    int k = code;
    filter(k);
    if (k == code)
        return true;
    if (k != 0 && k >= 32) {
        QKeyEvent replaced(QEvent::KeyPress, 0, e->modifiers() & ~Qt::ControlModifier, QString(QChar(k)));
        base(&replaced);
    }
    Q_UNUSED(w);
    return false;
}

} // namespace

// ---- TextBox

TextBox::TextBox(QWidget* parent)
    : QLineEdit(parent)
{
    setMaxLength(0);
    connect(this, &QLineEdit::textChanged, this, [this] { emitIfChanged(); });
}

void TextBox::setMaxLength(int n) { QLineEdit::setMaxLength(n > 0 ? n : 32767 * 64); }

void TextBox::setText(const QString& t)
{
    // QLineEdit cuts a longer text to its maximum length, as typing would.
    QLineEdit::setText(t);
    emitIfChanged();
}

void TextBox::emitIfChanged()
{
    const QString now = text();
    if (now == m_last)
        return;
    m_last = now;
    emit Change();
}

void TextBox::keyPressEvent(QKeyEvent* e)
{
    if (filterKey(this, m_keyPress, e, [this](QKeyEvent* r) { QLineEdit::keyPressEvent(r); })) {
        if (keyAsciiOf(e) == 13) {
            // Enter is handled by the KeyPress filter; the line edit itself does nothing with it.
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
}

void TextBox::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    emit GotFocus();
}

void TextBox::mouseMoveEvent(QMouseEvent* e)
{
    QLineEdit::mouseMoveEvent(e);
    emit MouseMove(e->buttons(), e->position().toPoint());
}

void TextBox::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    emit LostFocus();
}

// ---- MultiLineTextBox

MultiLineTextBox::MultiLineTextBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { emitIfChanged(); });
}

void MultiLineTextBox::setText(const QString& t)
{
    const QString cut = m_maxLength > 0 ? t.left(m_maxLength) : t;
    if (cut == toPlainText())
        return;
    {
        QSignalBlocker block(this);
        setPlainText(cut);
    }
    emitIfChanged();
}

void MultiLineTextBox::setRightToLeftLines()
{
    setLayoutDirection(Qt::RightToLeft);
    QTextOption opt = document()->defaultTextOption();
    opt.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    opt.setTextDirection(Qt::RightToLeft);
    opt.setWrapMode(QTextOption::WordWrap);
    document()->setDefaultTextOption(opt);
}

QString MultiLineTextBox::SelText() const
{
    // Paragraph separators of the selection are line ends to the user.
    QString s = textCursor().selectedText();
    s.replace(QChar(0x2029), QStringLiteral("\r\n"));
    return s;
}

int MultiLineTextBox::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void MultiLineTextBox::emitIfChanged()
{
    const QString now = toPlainText();
    if (now == m_last)
        return;
    m_last = now;
    emit Change();
}

void MultiLineTextBox::keyPressEvent(QKeyEvent* e)
{
    if (filterKey(this, m_keyPress, e, [this](QKeyEvent* r) { QPlainTextEdit::keyPressEvent(r); }))
        QPlainTextEdit::keyPressEvent(e);
}

void MultiLineTextBox::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    emit GotFocus();
}

// ---- Label

Label::Label(QWidget* parent)
    : QLabel(parent)
{
}

Label::Label(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
}

void Label::setCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);
    emit Change();
}

void Label::setBackColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    setAutoFillBackground(true);
}

void Label::setForeColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void Label::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit Click();
}

void Label::paintEvent(QPaintEvent* e)
{
    if (textFormat() == Qt::RichText || !pixmap().isNull() || text().isEmpty()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    QTextOption opt(QStyle::visualAlignment(layoutDirection(), alignment()));
    opt.setTextDirection(layoutDirection());
    opt.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    // A caption keeps its CR LF line ends as text; drawn, a CR would take room of its own.
    QString shown = text();
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    p.drawText(QRectF(contentsRect().adjusted(margin(), margin(), -margin(), -margin())), shown, opt);
}

// ---- Image

Image::Image(QWidget* parent)
    : QLabel(parent)
{
    setScaledContents(true);
}

void Image::setPicture(const QPixmap& pm)
{
    m_drawPicture = nullptr;
    setPixmap(pm);
}

void Image::setPictureOnFirstPaint(std::function<QPixmap()> draw)
{
    m_drawPicture = std::move(draw);
    update();
}

void Image::paintEvent(QPaintEvent* e)
{
    if (m_drawPicture) {
        const std::function<QPixmap()> draw = std::move(m_drawPicture);
        m_drawPicture = nullptr;
        setPixmap(draw());
    }
    QLabel::paintEvent(e);
}

void Image::mousePressEvent(QMouseEvent* e)
{
    emit MouseDown(e->button(), e->position().toPoint());
    QLabel::mousePressEvent(e);
}

void Image::mouseReleaseEvent(QMouseEvent* e)
{
    emit MouseUp(e->button(), e->position().toPoint());
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit Click();
}

// ---- CommandButton

CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { emit Click(); });
}

void CommandButton::keyPressEvent(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers others = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (!enter || others != Qt::NoModifier) {
        QPushButton::keyPressEvent(e);
        return;
    }
    e->accept();
    // One press for one stroke: a key held down does not press the button again and again.
    if (!e->isAutoRepeat())
        click();
}

void CommandButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    if (caption.isEmpty()) {
        drawFocusMark(p, opt);
        return;
    }
    QTextOption to(Qt::AlignCenter);
    to.setTextDirection(layoutDirection());
    to.setWrapMode(QTextOption::WordWrap);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QRectF area = QRectF(rect()).adjusted(2, 1, -2, -1);
    p.drawText(area, caption, to);
    drawFocusMark(p, opt);
}

void CommandButton::drawFocusMark(QPainter& p, const QStyleOptionButton& opt) const
{
    // The style's own mark is a faint tint that the light button faces swallow: a button reached with
    // the keyboard shows a dotted line inside its edge, in the colour of its caption.
    if (!(opt.state & QStyle::State_HasFocus) || !(opt.state & QStyle::State_KeyboardFocusChange))
        return;
    QPen pen(palette().color(QPalette::Active, QPalette::ButtonText), 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(3, 3, -4, -4));
}

// ---- CheckBox

CheckBox::CheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent)
{
    connect(this, &QCheckBox::clicked, this, [this] { emit Click(); });
}

void CheckBox::setValue(bool checked)
{
    if (checked == isChecked())
        return;
    setChecked(checked);
    emit Click();
}

// ---- OptionButton

OptionButton::OptionButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent)
{
    // A user's click on the selected option runs its Click again, as the layouts expect.
    connect(this, &QRadioButton::clicked, this, [this] { emit Click(); });
}

void OptionButton::setValue(bool selected)
{
    if (!selected) {
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    if (isChecked())
        return;
    setChecked(true);   // auto-exclusive: the others of the parent are cleared without their Click
    emit Click();
}

// ---- ListBox

ListBox::ListBox(QWidget* parent)
    : QListWidget(parent)
{
    // Long Arabic rows by the thousand: measuring each one would take seconds.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, [this] {
        // A press on a new row has raised Click already, when the row changed; a click on the
        // selected row raises it here.
        if (currentRow() == m_rowBeforePress)
            emit Click();
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit DblClick(); });
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        // Keyboard moves select like a click; rows set from the program raise Click in setListIndex.
        if (!m_inSelect && (hasFocus() || m_inMousePress))
            emit Click();
    });
}

void ListBox::AddItem(const QString& item) { addItem(item); }

void ListBox::AddItems(const QStringList& items) { addItems(items); }

void ListBox::Clear() { clear(); }

void ListBox::mousePressEvent(QMouseEvent* e)
{
    m_rowBeforePress = currentRow();
    m_inMousePress = true;
    QListWidget::mousePressEvent(e);
    m_inMousePress = false;
}

QString ListBox::List(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

QStringList ListBox::Items() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out.append(item(i)->text());
    return out;
}

void ListBox::setListIndex(int index)
{
    m_inSelect = true;
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
        m_inSelect = false;
        return;
    }
    setCurrentRow(index);
    if (QListWidgetItem* it = item(index))
        it->setSelected(true);
    m_inSelect = false;
    emit Click();
}

void ListBox::focusInEvent(QFocusEvent* e)
{
    // Qt makes the first row current when a list without one takes the focus; taking the focus
    // chooses nothing, so the list stays without a row and no Click runs. An arrow key then
    // takes the first row.
    const bool hadRow = currentIndex().isValid();
    m_inSelect = true;
    QListWidget::focusInEvent(e);
    if (!hadRow && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    m_inSelect = false;
}

QString ListBox::Text() const
{
    const QListWidgetItem* it = currentItem();
    return it ? it->text() : QString();
}

bool ListBox::selectText(const QString& text)
{
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text() == text) {
            setListIndex(i);
            return true;
        }
    }
    return false;
}

void ListBox::setSorted(bool sorted) { setSortingEnabled(sorted); if (sorted) sortItems(); }

// ---- ComboBox

ComboBox::ComboBox(QWidget* parent, bool editable)
    : QComboBox(parent)
{
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!m_finishingEdit)
            emit Click();
    });
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (t == m_last)
            return;
        m_last = t;
        emit Change();
    });
}

void ComboBox::focusOutEvent(QFocusEvent* e)
{
    const QScopedValueRollback<bool> finishing(m_finishingEdit, true);
    QComboBox::focusOutEvent(e);
}

void ComboBox::keyPressEvent(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const QScopedValueRollback<bool> finishing(m_finishingEdit, enter && !view()->isVisible());
    QComboBox::keyPressEvent(e);
}

void ComboBox::setListIndex(int index)
{
    setCurrentIndex(index);
    emit Click();
}

void ComboBox::setText(const QString& text)
{
    if (isEditable()) {
        setEditText(text);
    } else {
        const int i = findText(text);
        setCurrentIndex(i);
    }
}

// ---- Frame

Frame::Frame(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent)
{
}

// ---- Timer

Timer::Timer(int intervalMs, QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { emit Tick(); });
}

void Timer::setEnabled(bool on)
{
    if (on == m_timer.isActive())
        return;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

void Timer::setInterval(int ms)
{
    // A new interval starts the count anew, as on the system the layouts come from.
    const bool active = m_timer.isActive();
    m_timer.setInterval(ms);
    if (active)
        m_timer.start();
}

} // namespace tk
