#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

// The installed keyboard layouts and the current one, in the terms of the system the program
// was made for: layouts are told apart by their 32-bit identifiers (US English is 0x04090409),
// and a layout is activated as the next or the previous one in the installed list.
namespace platform {

constexpr uint32_t LayoutUsEnglish = 0x04090409u;

class KeyboardLayouts {
public:
    virtual ~KeyboardLayouts() = default;
    // False when there is no keyboard to ask (no X11 display).
    virtual bool currentLayout(uint32_t* id) = 0;
    // Both wrap around the installed list; with a single layout they keep it.
    virtual void activateNext() = 0;
    virtual void activatePrevious() = 0;
};

// The layouts in use: those set by setKeyboardLayouts, else the X11 keyboard's.
KeyboardLayouts& keyboardLayouts();
// Tests put in a list of their own; nullptr goes back to the system's. The caller keeps ownership.
void setKeyboardLayouts(KeyboardLayouts* layouts);

// The identifier of an XKB layout and variant: "us" without a variant is US English; other
// layouts have their language's usual identifier where one is known, else 0.
uint32_t layoutIdFromXkb(const QString& layout, const QString& variant = QString());

// The layouts and variants of the keyboard's groups from the rules names the X server
// publishes (_XKB_RULES_NAMES: rules, model, layout, variant, options, each ending in a zero).
struct XkbRulesNames {
    QStringList layouts;
    QStringList variants;
};
XkbRulesNames parseXkbRulesNames(const QByteArray& property);

// The X11 keyboard: each XKB group stands for one installed layout, and the locked group is the
// current one. Without an X11 display (offscreen, Wayland) it reports no layout and does nothing.
class XkbLayouts : public KeyboardLayouts {
public:
    // display: an X11 Display*, or nullptr to take the application's own at each call.
    explicit XkbLayouts(void* display = nullptr);
    bool currentLayout(uint32_t* id) override;
    void activateNext() override;
    void activatePrevious() override;

private:
    void* display() const;
    void step(int delta);
    void* m_display;
};

} // namespace platform
