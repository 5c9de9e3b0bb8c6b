#include "toolkit/ScrolledContent.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace tk {

namespace {

constexpr const char* kViewName = "tkScrolledView";
constexpr const char* kPageName = "tkScrolledPage";

// How thick the view's scroll bars are, with the gap the style leaves beside them.
int barThickness(const QScrollArea* view)
{
    int bar = view->verticalScrollBar()->sizeHint().width();
    if (view->style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, view))
        bar += view->style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, view);
    return bar;
}

// The view of a window's page. In a right-to-left window it opens at the page's right edge and scrolls
// leftwards; it works out what to scroll to show a control by its own reckoning, since the view Qt
// gives reckons a right-to-left page as a left-to-right one.
class PageView : public QScrollArea {
public:
    explicit PageView(QWidget* window) : QScrollArea(window) { window->installEventFilter(this); }

    // Fills the window at whatever size it has, with the bars that size needs. The window system has
    // the last word on it: on a busy machine it may tell the window sizes it had on its way to the one
    // it was fitted to after that, and then that one.
    void fillWindow()
    {
        QWidget* window = parentWidget();
        const ScrolledFit fit = scrolledFit(widget()->size(), window->size(), barThickness(this));
        setHorizontalScrollBarPolicy(fit.across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(fit.down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setGeometry(window->rect());
    }

    void bringIntoView(const QWidget* control)
    {
        const QRect r = shownPart(control, widget());
        if (r.isEmpty())
            return;
        // Across, counted from the page's edge where reading starts, as the bar's value is.
        const int start = isRightToLeft() ? widget()->width() - 1 - r.right() : r.left();
        scrollToShow(horizontalScrollBar(), start, r.width(), viewport()->width());
        scrollToShow(verticalScrollBar(), r.top(), r.height(), viewport()->height());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == parent() && e->type() == QEvent::Resize && widget())
            fillWindow();
        return QScrollArea::eventFilter(watched, e);
    }

    bool focusNextPrevChild(bool next) override
    {
        // Tab brings the control it reaches into view.
        if (!QWidget::focusNextPrevChild(next))
            return false;
        if (QWidget* focus = widget() ? widget()->focusWidget() : nullptr; focus && widget()->isAncestorOf(focus))
            bringIntoView(focus);
        return true;
    }

private:
    // Moves the bar so that [from, from + length) shows in `shown` pixels, or its start when it is
    // longer than those.
    static void scrollToShow(QScrollBar* bar, int from, int length, int shown)
    {
        if (length > shown || from < bar->value())
            bar->setValue(from);
        else if (from + length > bar->value() + shown)
            bar->setValue(from + length - shown);
    }
};

// Moves the window's controls onto a page of the window's size in a view that fills the window. Each
// keeps its place, its stacking, its being hidden or shown, and the focus stays where it was; the Tab
// order is the window's, which the page shares.
QScrollArea* putControlsOnAPage(QWidget* window)
{
    QList<QWidget*> controls;
    for (QObject* o : window->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c && !c->isWindow())
            controls.append(c);
    }
    QWidget* focus = window->focusWidget();

    auto* page = new QWidget;
    page->setObjectName(QLatin1String(kPageName));
    page->resize(window->size());
    // From the lowest control to the topmost: each lands on top of the ones before it.
    for (QWidget* c : controls) {
        const QRect place = c->geometry();
        const bool hidden = c->isHidden();
        c->setParent(page);
        c->setGeometry(place);
        if (!hidden)
            c->show();
    }

    auto* view = new PageView(window);
    view->setObjectName(QLatin1String(kViewName));
    view->setFrameShape(QFrame::NoFrame);
    // The view only scrolls: Tab goes from control to control as before, and brings each into view.
    view->setFocusPolicy(Qt::NoFocus);
    view->setWidgetResizable(false);
    view->setWidget(page);
    view->setGeometry(window->rect());
    view->show();
    if (focus)
        focus->setFocus();
    return view;
}

} // namespace

QRect shownPart(const QWidget* control, const QWidget* within)
{
    QRect r(control->mapTo(within, QPoint()), control->size());
    for (const QWidget* p = control->parentWidget(); p && p != within; p = p->parentWidget())
        r &= QRect(p->mapTo(within, QPoint()), p->size());
    return r & within->rect();
}

ScrolledFit scrolledFit(const QSize& page, const QSize& room, int bar)
{
    ScrolledFit fit;
    // A bar needed one way may make the other needed: the second pass settles it.
    for (int pass = 0; pass < 2; ++pass) {
        fit.across = page.width() + (fit.down ? bar : 0) > room.width();
        fit.down = page.height() + (fit.across ? bar : 0) > room.height();
    }
    fit.inside = QSize(qMin(page.width() + (fit.down ? bar : 0), room.width()),
                       qMin(page.height() + (fit.across ? bar : 0), room.height()));
    return fit;
}

QScrollArea* scrolledView(const QWidget* window)
{
    return window->findChild<QScrollArea*>(QLatin1String(kViewName), Qt::FindDirectChildrenOnly);
}

void showInView(const QWidget* control)
{
    if (auto* view = dynamic_cast<PageView*>(scrolledView(control->window())); view && view->widget()->isAncestorOf(control))
        view->bringIntoView(control);
}

void scrollWithin(QWidget* window, const QSize& room)
{
    QScrollArea* view = scrolledView(window);
    const QSize page = view ? view->widget()->size() : window->size();
    if (!view) {
        // A window laid out by a layout is sized by it, and one without controls has nothing to scroll.
        if ((page.width() <= room.width() && page.height() <= room.height()) || window->layout()
            || window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            return;
        view = putControlsOnAPage(window);
    }
    const ScrolledFit fit = scrolledFit(page, room, barThickness(view));
    window->setFixedSize(fit.inside);
    // Limits that stand as they were leave the window at the size it has, which the window system may
    // have told it after it was last fitted.
    window->resize(fit.inside);
    static_cast<PageView*>(view)->fillWindow();
}

} // namespace tk
