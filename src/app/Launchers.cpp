/*
 * Maps each strip button to its window's show call. The strip calls one of these and then folds
 * itself, so each call only passes control on and keeps no state here.
 */
#include "app/Launchers.h"

#include "toolkit/Controls.h"
#include "books/frmAbout.h"
#include "books/frmMafatih.h"
#include "books/frmSera.h"
#include "dateconv/Form1.h"
#include "mansions/frmFalak.h"
#include "occasions/frmAwqat.h"
#include "measures/frmKafarat.h"
#include "quran/frmQuran.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace launch {


void weights() { frmKafarat::showWindow(); }
void books() { frmMafatih::showWindow(); }
void biographies() { frmSera::showWindow(); }
void monthlyTables() { frmAwqat::showWindow(); }
void mansions() { frmFalak::showWindow(); }
void quran() { frmQuran::showWindow(); }
// Form1 is reached through its shared instance, unlike the static calls above.
void conversion() { Form1::instance()->showWindow(); }
void about() { frmAbout::showWindow(); }

} // namespace launch
