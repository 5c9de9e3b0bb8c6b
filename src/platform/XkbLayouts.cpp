/*
 * Reads and switches the X keyboard's XKB group as the program's current keyboard layout.
 * keyboardLayouts() hands out an injected implementation or else one process-wide XkbLayouts.
 * XkbLayouts resolves its display on each call and reads the locked group and the group count with
 * readGroups. It maps the group to a layout identifier through the _XKB_RULES_NAMES root property,
 * falling back to the keymap's group name. Switching locks the neighbouring group, wrapped around
 * the group count, and flushes the request.
 */
#include "platform/XkbLayouts.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>

#ifdef TALVIRA_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

namespace {
KeyboardLayouts* g_injected = nullptr;
} // namespace

KeyboardLayouts& keyboardLayouts()
{
    // Built on first use. With no display given, it looks the application's display up on every
    // call, so it still works when first used before the QGuiApplication exists.
    static XkbLayouts system;
    return g_injected ? *g_injected : system;
}

void setKeyboardLayouts(KeyboardLayouts* layouts) { g_injected = layouts; }

uint32_t layoutIdFromXkb(const QString& layout, const QString& variant)
{
    const QString name = layout.trimmed().toLower();
    const QString var = variant.trimmed().toLower();
    // Only "us" takes a variant, and only "basic", which counts as none; ("us", "intl") gives 0.
    if (name == QLatin1String("us"))
        return var.isEmpty() || var == QLatin1String("basic") ? LayoutUsEnglish : 0u;
    // A variant on any other layout makes it unknown: ("de", "nodeadkeys") gives 0.
    if (!var.isEmpty())
        return 0;
    // The identifiers of the plain layout of a few languages; only US English is ever compared.
    static const QHash<QString, uint32_t> known = {
        {QStringLiteral("ara"), 0x04010401u}, {QStringLiteral("gb"), 0x08090809u},
        {QStringLiteral("fr"), 0x040C040Cu}, {QStringLiteral("de"), 0x04070407u},
        {QStringLiteral("ir"), 0x04290429u}, {QStringLiteral("pk"), 0x04200420u},
        {QStringLiteral("tr"), 0x041F041Fu}, {QStringLiteral("ru"), 0x04190419u},
    };
    return known.value(name, 0u);
}

XkbRulesNames parseXkbRulesNames(const QByteArray& property)
{
    // "evdev\0pc105\0us,de\0,nodeadkeys\0\0" gives layouts [us, de] and variants ["", nodeadkeys].
    const QList<QByteArray> fields = property.split('\0');
    XkbRulesNames names;
    auto list = [](const QByteArray& field) {
        QStringList items = QString::fromLatin1(field).split(u',');
        for (QString& item : items)
            item = item.trimmed();
        return items;
    };
    // An empty layout field leaves the list empty rather than one empty name, so currentLayout
    // falls back to the group name.
    if (fields.size() > 2 && !fields[2].isEmpty())
        names.layouts = list(fields[2]);
    if (fields.size() > 3)
        names.variants = list(fields[3]);
    return names;
}

XkbLayouts::XkbLayouts(void* display)
    : m_display(display)
{
}

void* XkbLayouts::display() const
{
    if (m_display)
        return m_display;
#ifdef TALVIRA_HAVE_X11
    // Only the xcb platform has an X11 display; offscreen may give the interface without one.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return nullptr;
    return x11->display();
#else
    return nullptr;
#endif
}

#ifdef TALVIRA_HAVE_X11
namespace {

struct GroupState {
    int current = 0;
    int count = 0;
};

bool readGroups(Display* dpy, GroupState* state)
{
    XkbStateRec xkbState{};
    if (XkbGetState(dpy, XkbUseCoreKbd, &xkbState) != Success)
        return false;
    state->current = xkbState.group;
    state->count = 0;
    if (XkbDescPtr desc = XkbAllocKeyboard()) {
        if (XkbGetControls(dpy, XkbGroupsWrapMask, desc) == Success && desc->ctrls)
            state->count = desc->ctrls->num_groups;
        XkbFreeKeyboard(desc, 0, True);
    }
    // A failed control read or zero groups counts as one group, so step()'s modulo never divides
    // by zero.
    if (state->count <= 0)
        state->count = 1;
    return true;
}

XkbRulesNames rulesNames(Display* dpy)
{
    const Atom atom = XInternAtom(dpy, "_XKB_RULES_NAMES", True);
    if (atom == None)
        return {};
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XkbRulesNames names;
    // The length is in 32-bit units, so at most 4096 bytes are read; anything but an 8-bit string
    // leaves both lists empty.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), atom, 0, 1024, False, XA_STRING, &actualType, &format, &items,
            &after, &data)
            == Success
        && data && actualType == XA_STRING && format == 8)
        names = parseXkbRulesNames(QByteArray(reinterpret_cast<const char*>(data), qsizetype(items)));
    if (data)
        XFree(data);
    return names;
}

// The group's name as the keymap calls it ("English (US)"), when the rules names do not say.
QString groupName(Display* dpy, int group)
{
    QString name;
    XkbDescPtr desc = XkbAllocKeyboard();
    if (!desc)
        return name;
    if (XkbGetNames(dpy, XkbGroupNamesMask, desc) == Success && desc->names && group < XkbNumKbdGroups
        && desc->names->groups[group] != None) {
        if (char* text = XGetAtomName(dpy, desc->names->groups[group])) {
            name = QString::fromUtf8(text);
            XFree(text);
        }
    }
    XkbFreeKeyboard(desc, XkbGroupNamesMask, True);
    return name;
}

} // namespace
#endif

bool XkbLayouts::currentLayout(uint32_t* id)
{
#ifdef TALVIRA_HAVE_X11
    auto* dpy = static_cast<Display*>(display());
    if (!dpy)
        return false;
    GroupState state;
    if (!readGroups(dpy, &state))
        return false;
    const XkbRulesNames names = rulesNames(dpy);
    // The variant list may be shorter than the layout list, and value() then gives an empty
    // variant: with layouts [us, de], group 1 maps through ("de", "").
    if (state.current < names.layouts.size()) {
        *id = layoutIdFromXkb(names.layouts[state.current], names.variants.value(state.current));
        return true;
    }
    // Only the exact name "English (US)" counts as US English; any other name, or none, gives 0
    // and is still reported as success.
    const QString name = groupName(dpy, state.current);
    *id = name == QLatin1String("English (US)") ? LayoutUsEnglish : 0u;
    return true;
#else
    Q_UNUSED(id);
    return false;
#endif
}

void XkbLayouts::activateNext() { step(1); }

void XkbLayouts::activatePrevious() { step(-1); }

void XkbLayouts::step(int delta)
{
#ifdef TALVIRA_HAVE_X11
    auto* dpy = static_cast<Display*>(display());
    if (!dpy)
        return;
    GroupState state;
    if (!readGroups(dpy, &state))
        return;
    // Keeps the result non-negative: with 3 groups, current 0 and delta -1, (-1 % 3 + 3) % 3 = 2,
    // the last group.
    const int group = ((state.current + delta) % state.count + state.count) % state.count;
    XkbLockGroup(dpy, XkbUseCoreKbd, unsigned(group));
    // Sends the lock request now instead of leaving it buffered until the connection next flushes.
    XFlush(dpy);
#else
    Q_UNUSED(delta);
#endif
}

} // namespace platform
