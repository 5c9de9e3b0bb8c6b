#include "app/Launchers.h"

#include "toolkit/Controls.h"
#include "books/frmAbout.h"
#include "books/frmMafatih.h"
#include "books/frmSera.h"
#include "dateconv/Form1.h"
#include "mansions/frmFalak.h"
#include "measures/frmKafarat.h"
#include "quran/frmQuran.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace launch {

namespace {
// Stand-in for a window whose room is not furnished yet: one per name, shown again when open.
void placeholder(const QString& name)
{
    static QHash<QString, QPointer<QWidget>> open;
    QPointer<QWidget>& w = open[name];
    if (!w) {
        w = new QWidget(nullptr, Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setObjectName(name);
        w->setWindowTitle(name);
        w->setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(w);
        layout->addWidget(new QLabel(name, w));
        w->resize(320, 120);
    }
    tk::bringToFront(w);
}
} // namespace

void weights() { frmKafarat::showWindow(); }
void books() { frmMafatih::showWindow(); }
void biographies() { frmSera::showWindow(); }
void monthlyTables() { placeholder(QStringLiteral("frmAwqat")); }
void mansions() { frmFalak::showWindow(); }
void quran() { frmQuran::showWindow(); }
void conversion() { Form1::instance()->showWindow(); }
void about() { frmAbout::showWindow(); }

} // namespace launch
