#include "platform/MsgBox.h"

#include "platform/ClockBoxes.h"
#include "platform/WindowInUse.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

namespace platform {

namespace {
MsgBoxHandler& handler()
{
    static MsgBoxHandler h;
    return h;
}

const QChar kIsolateStart(0x2066);   // LEFT-TO-RIGHT ISOLATE, as isolatedPath puts it
const QChar kIsolateEnd(0x2069);     // POP DIRECTIONAL ISOLATE

// `html` as a paragraph of the box, its direction `dir`, right-aligned as the box's text is.
QString paragraph(const QString& html, const char* dir)
{
    // Blanks kept as they stand: several messages begin or end with them.
    return QStringLiteral("<p dir=\"%1\" align=\"right\" style=\"margin:0; white-space:pre-wrap\">%2</p>")
        .arg(QLatin1String(dir), html.isEmpty() ? QStringLiteral("&nbsp;") : html);
}

void addLines(QString& html, const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& line : lines.split(u'\n'))
        html += paragraph(line.toHtmlEscaped(), "rtl");
}

// The box's label wraps its text only between words, and a word wider than the label (a long file
// name) would run past both its edges: such a word is broken where a line of `width` pixels in `font`
// ends, inside the path's own paragraph, so that it reads on as one path. No width: left whole.
QString pathLines(const QString& path, const QFont& font, int width)
{
    QList<qsizetype> breaks;
    if (width > 0) {
        QTextLayout layout(path, font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const qsizetype at = line.textStart();
            if (at > 0 && !path.at(at - 1).isSpace() && !path.at(at).isSpace())
                breaks << at;
        }
        layout.endLayout();
    }
    QString html;
    qsizetype from = 0;
    for (const qsizetype at : breaks) {
        html += path.mid(from, at - from).toHtmlEscaped() + QStringLiteral("<br/>");
        from = at;
    }
    return html + path.mid(from).toHtmlEscaped();
}

QString boxHtml(const QString& text, const QFont& font, int width)
{
    if (!text.contains(kIsolateStart))
        return QString();
    QString html;
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype start = text.indexOf(kIsolateStart, from);
        QString before = text.mid(from, start < 0 ? -1 : start - from);
        // The line break or blank that leads up to a path, or follows it, is the path's own line break.
        if (from > 0) {
            if (before.startsWith(QStringLiteral("\r\n")))
                before.remove(0, 2);
            else if (before.startsWith(u'\n') || before.startsWith(u'\r'))
                before.remove(0, 1);
        }
        if (start >= 0) {
            if (before.endsWith(QStringLiteral("\r\n")))
                before.chop(2);
            else if (before.endsWith(u'\n') || before.endsWith(u'\r'))
                before.chop(1);
        }
        if (!before.trimmed().isEmpty() || (from == 0 && start < 0))
            addLines(html, before);
        if (start < 0)
            break;
        qsizetype end = text.indexOf(kIsolateEnd, start + 1);
        if (end < 0)
            end = text.size();
        // The line's own direction is not enough everywhere a label draws it (a selectable one lays a
        // line out again by its first strong letter, which in an Arabic file name is right to left): the
        // path also stands in a left-to-right embedding, which every text layout honours.
        html += paragraph(pathLines(QChar(0x202A) + text.mid(start + 1, end - start - 1) + QChar(0x202C), font, width), "ltr");
        from = end + 1;
    }
    return html;
}

// A box is as wide as its text, and the window manager cuts a longer title to the bar that width
// leaves ("المناس...سلامية"): the box is kept wide enough for its title beside the bar's icon and
// three buttons, each about as wide as the bar is high.
void roomForTitle(QMessageBox& box)
{
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const QFontMetrics fm(titleFont);
    const int need = fm.horizontalAdvance(box.windowTitle()) + 4 * (fm.height() + 8);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// Qt's box keeps itself within the screen (1000 pixels wide at most on a large one) and wraps its
// text to its label's width. Once that width is known, a path with a word wider than it is broken to
// fit, and the box takes the height of the lines it then has.
class MessageBox : public QMessageBox {
public:
    MessageBox(QWidget* owner, const QString& text) : QMessageBox(owner), m_text(text) { }

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || textFormat() != Qt::RichText)
            return;
        if (layout())
            layout()->activate();
        // A pixel to spare: the label rounds the width of a line the layout here measured as fitting.
        const QString html = boxHtml(m_text, label->font(), label->contentsRect().width() - 1);
        if (html != text())
            setText(html);
    }

private:
    QString m_text;
};

} // namespace

QString messageBoxHtml(const QString& text) { return boxHtml(text, QFont(), 0); }

void setMsgBoxHandler(MsgBoxHandler h) { handler() = std::move(h); }

int MsgBox(const QString& text, int style, const QString& title)
{
    MsgBoxCall call { text, style, title.isEmpty() ? ProgramTitle : title };
    if (handler())
        return handler()(call);

    // The box belongs to the window the user opened it from, where the keyboard goes back as it closes;
    // one the clock opens, to the window that has the keyboard as it shows (none when another program
    // has it).
    QWidget* owner = openingByTheClock() ? programWindowWithKeyboard() : windowInUse();
    MessageBox box(owner && owner->isVisible() ? owner : nullptr, text);
    prepareBox(&box);
    box.setWindowTitle(call.title);
    box.setLayoutDirection(Qt::RightToLeft);
    // The box's text is selectable, and a selectable label does not honour the isolate around a path:
    // each path goes on a left-to-right line of its own instead, where it reads in order.
    const QString html = messageBoxHtml(text);
    if (html.isEmpty()) {
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
    } else {
        box.setTextFormat(Qt::RichText);
        box.setText(html);
    }
    const int buttons = style & 0x0F;
    const int icon = style & 0xF0;
    if (icon == 16) box.setIcon(QMessageBox::Critical);
    else if (icon == 32) box.setIcon(QMessageBox::Question);
    else if (icon == 48) box.setIcon(QMessageBox::Warning);
    else if (icon == 64) box.setIcon(QMessageBox::Information);

    QAbstractButton* yes = nullptr;
    QAbstractButton* no = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* tryAgain = nullptr;
    QAbstractButton* cont = nullptr;
    switch (buttons) {
    case 4:
        yes = box.addButton(QStringLiteral("نعم"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("لا"), QMessageBox::NoRole);
        break;
    case 6:
        cancel = box.addButton(QStringLiteral("إلغاء الأمر"), QMessageBox::RejectRole);
        tryAgain = box.addButton(QStringLiteral("إعادة المحاولة"), QMessageBox::AcceptRole);
        cont = box.addButton(QStringLiteral("متابعة"), QMessageBox::AcceptRole);
        break;
    default:
        // Values with no standard button set (such as 10) fall back to a single OK.
        box.addButton(QStringLiteral("موافق"), QMessageBox::AcceptRole);
        break;
    }
    roomForTitle(box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes) return vbYes;
    if (clicked && clicked == no) return vbNo;
    if (clicked && clicked == cancel) return vbCancel;
    if (clicked && clicked == tryAgain) return vbTryAgain;
    if (clicked && clicked == cont) return vbContinue;
    return (buttons == 4) ? vbNo : vbOK;
}

} // namespace platform
