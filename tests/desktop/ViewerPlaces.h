#pragma once
// The full-screen book viewer's three buttons along its right edge, as the viewer lays them out: the
// first book's, the Sahifa's and the copy button, one under the other as designed where the viewer is
// tall enough for the column, drawn together in proportion between the same margins where it is not.

#include <QRect>
#include <QtGlobal>

#include "platform/Twips.h"

namespace viewerplaces {

enum Button { FirstBook, Sahifa, Copy };

// The button's place on the screen, from the viewer's inside there (`client`), on a desktop scaled by
// `scale`.
inline QRect button(const QRect& client, qreal scale, Button b)
{
    constexpr int tops[] = { 120, 2160, 4200 }; // twips, as designed
    constexpr int width = 400;
    constexpr int height = 1935;
    constexpr int columnTop = tops[0];
    constexpr int columnBottom = tops[2] + height;
    const int insideTw = platform::twips(qRound(client.height() / scale));
    const qreal shrink = qMin<qreal>(1, qreal(insideTw - 2 * columnTop) / (columnBottom - columnTop));
    const auto onScreen = [&](qreal tw) { return qRound(platform::px(qRound(tw)) * scale); };
    const int w = onScreen(width);
    return QRect(client.right() + 1 - w, client.top() + onScreen(columnTop + (tops[b] - columnTop) * shrink), w,
                 onScreen(height * shrink));
}

// The whole column, from the first button's top to the last one's bottom.
inline QRect column(const QRect& client, qreal scale)
{
    return button(client, scale, FirstBook) | button(client, scale, Copy);
}

} // namespace viewerplaces
