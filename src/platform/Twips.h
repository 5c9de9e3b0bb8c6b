#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

// Window geometry in the program is kept in twips, as the layouts were drawn; the screen works in pixels.
namespace platform {

constexpr int TwipsPerPixel = 15;

constexpr int px(int twips) { return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel
                                                : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel); }
constexpr int twips(int pixels) { return pixels * TwipsPerPixel; }
inline QRect rectTw(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }
inline QSize sizeTw(int width, int height) { return QSize(px(width), px(height)); }

} // namespace platform
