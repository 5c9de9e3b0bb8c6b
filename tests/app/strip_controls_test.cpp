// The strip driven through its controls: keys, mouse, launchers, colours and how its captions fit.
#include "StripFixture.h"

#include <QApplication>
#include <QCalendar>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <memory>

#include "app/RegistryRun.h"
#include "measures/frmKafarat.h"

namespace {

const QColor kStripBack(99, 121, 214);

// Where a widget's own drawing differs from the colour behind it: the extent of its letters.
QRect inkOf(QWidget* w, const QColor& back)
{
    QImage img(w->size(), QImage::Format_RGB32);
    img.fill(back);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QColor own = w->autoFillBackground() ? w->palette().color(QPalette::Window) : back;
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != own)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The top-level windows of one kind that are showing (the strip's windows, or a stand-in of that name).
int windowsShowing(const char* name)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && (qstrcmp(w->metaObject()->className(), name) == 0 || w->objectName() == QLatin1String(name)))
            ++n;
    }
    return n;
}

void closeOtherWindows(QWidget* strip)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != strip && w->isWindow() && w->isVisible())
            w->close();
    }
}

} // namespace

TEST_F(StripTest, DayOffsetBoxComplainsOnlyOfKeysThatTypeACharacter)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    strip->show();
    strip->Image1_Click();
    strip->cmdOption_Click();
    struct Case {
        Qt::Key key;
        const char* text;   // the text the key event carries, as the X server gives it; null: the usual one
        int cursor;
        bool complains;
        const char* after;
    } cases[] = {
        // Editing keys type nothing: no complaint; deleting the digit puts "1" back.
        { Qt::Key_Delete, "\x7f", 0, false, "1" },
        { Qt::Key_Delete, "", 0, false, "1" },
        { Qt::Key_Backspace, nullptr, 1, false, "1" },
        { Qt::Key_Left, nullptr, 1, false, "3" },
        { Qt::Key_Home, nullptr, 1, false, "3" },
        { Qt::Key_End, nullptr, 0, false, "3" },
        // Anything that types a character other than a digit.
        { Qt::Key_A, nullptr, 1, true, "3" },
        { Qt::Key_Space, nullptr, 1, true, "3" },
        { Qt::Key_Escape, nullptr, 1, true, "3" },
        { Qt::Key_Return, nullptr, 1, true, "3" },
    };
    for (const Case& c : cases) {
        // The name is the caller's to delete.
        const std::unique_ptr<char[]> keyName(QTest::toString(c.key));
        SCOPED_TRACE(keyName.get());
        strip->Text1->setText(QStringLiteral("3"));
        strip->Text1->setFocus();
        strip->Text1->setCursorPosition(c.cursor);
        boxes.clear();
        if (c.text)
            QTest::sendKeyEvent(QTest::Click, strip->Text1, c.key, QString::fromLatin1(c.text), Qt::NoModifier);
        else
            QTest::keyClick(strip->Text1, c.key);
        EXPECT_EQ(boxes.size(), c.complains ? 1 : 0);
        if (c.complains && !boxes.isEmpty()) {
            EXPECT_EQ(boxes[0].text, QStringLiteral(" الرجاء كتابة رقم "));
            EXPECT_EQ(boxes[0].style, 10);
        }
        EXPECT_EQ(strip->Text1->Text(), QString::fromLatin1(c.after));
    }
}

TEST_F(StripTest, CityBoxAndChooserTooltipsFollowWhatTheyHold)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama"), QStringLiteral("USA-Miami") });
    ASSERT_TRUE(start());
    strip->show();
    QTest::mouseClick(strip->Image1, Qt::LeftButton);
    QTest::mouseClick(strip->cmdOption, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));

    EXPECT_EQ(strip->txtCountry->toolTip(), QString());
    QTest::mouseMove(strip->txtCountry, QPoint(20, 5));
    QTest::mouseMove(strip->txtCountry, QPoint(30, 6));
    EXPECT_EQ(strip->txtCountry->toolTip(), QStringLiteral("BAHRAIN-Manama"));

    // Picking with the keyboard on the closed chooser, as a user may.
    const int miami = strip->comCountry->findText(QStringLiteral("USA-Miami"));
    strip->comCountry->setCurrentIndex(miami - 1);
    strip->comCountry->setFocus();
    QTest::keyClick(strip->comCountry, Qt::Key_Down);
    EXPECT_EQ(strip->comCountry->toolTip(), QStringLiteral("USA-Miami"));
    QTest::mouseClick(strip->cmdApply, Qt::LeftButton);
    EXPECT_EQ(strip->txtCountry->Text(), QStringLiteral("USA-Miami"));
    // The box's tooltip changes with the next move over it, not before.
    EXPECT_EQ(strip->txtCountry->toolTip(), QStringLiteral("BAHRAIN-Manama"));
    QTest::mouseMove(strip->txtCountry, QPoint(40, 7));
    EXPECT_EQ(strip->txtCountry->toolTip(), QStringLiteral("USA-Miami"));
}

TEST_F(StripTest, StoredCityThatNoLineCanHoldLoadsNothing)
{
    QByteArray bytes;
    bytes += "BAHRAIN-Manama.05:01  06:01  12:01  17:01 13/12\r\n";
    bytes += "??.03:03  03:03  03:03  03:03 13/12\r\n";
    bytes += "USA-Miami.07:07  07:07  07:07  07:07 13/12\r\n";
    writeRaw(bytes);
    struct Case {
        QString stored;
        int lines;
    } cases[] = {
        { QStringLiteral("BAHRAIN-Manama"), 1 },
        // Letters the file's code page cannot hold are in no line (they are not its "?").
        { QStringLiteral("ΩΩ"), 0 },
        { QStringLiteral("\u4e2d\u6587"), 0 },
        // A name with a line break is in no single line, though the file holds both halves in a row.
        { QStringLiteral("13/12\r\nUSA-Miami"), 0 },
        { QStringLiteral("13/12\nUSA"), 0 },
        { QStringLiteral("bahrain-manama"), 0 },
        { QStringLiteral("03:03"), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        write("MyCountry", c.stored);
        ASSERT_TRUE(start());
        EXPECT_EQ(strip->List1->ListCount(), c.lines);
        EXPECT_EQ(strip->listWaqt->ListCount(), c.lines);
        EXPECT_EQ(strip->windowTitle(), QString::number(c.lines));
        strip->Timer1_Timer();
        strip->Timer3_Timer();
        if (c.lines == 0) {
            EXPECT_EQ(strip->lblWaqt->Caption(), QStringLiteral("04:14  05:36  11:27  05:27 "));
        }
    }
}

TEST_F(StripTest, UnexpectedStoredSettingsNeitherCrashNorStopTheStart)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    struct Case {
        const char* name;
        QString stored;
        bool starts;
        const char* offsetBox;   // "" = not looked at
        int offset;
        int heightTw;            // 0 = not looked at
    } cases[] = {
        { "Helal", QStringLiteral("0"), true, "0", 0, 0 },
        { "Helal", QStringLiteral("12"), true, "1", 1, 0 },   // the box keeps one character
        { "Helal", QStringLiteral("x"), true, "x", 0, 0 },    // no digit: offset 0
        { "Helal", QStringLiteral("-3"), true, "-", 0, 0 },
        { "Helal", QStringLiteral(" "), true, " ", 0, 0 },
        { "Helal", QStringLiteral("٣"), true, "٣", 0, 0 },
        { "Form", QStringLiteral(" 500 "), true, "", 1, 500 },
        { "Form", QStringLiteral("375.0"), true, "", 1, 375 },
        { "Form", QStringLiteral("-250"), false, "", 0, 0 },
        { "Form", QStringLiteral("250px"), false, "", 0, 0 },
        { "Form", QStringLiteral("٢٥٠"), false, "", 0, 0 },
        { "DateShow", QStringLiteral("HUP "), true, "", 1, 0 },
        { "DateShow", QString(4000, u'W'), true, "", 1, 0 },
        { "Side", QStringLiteral("r"), true, "", 1, 0 },
        { "Side", QStringLiteral("LR"), true, "", 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.stored.left(20).toStdString());
        RegEdit::DeleteSetting(RegEdit::SettingsKey);
        // The layout that runs nothing at start, so that no other setting is rewritten.
        write("DateShow", QStringLiteral("HWUP"));
        write(c.name, c.stored);
        boxes.clear();
        EXPECT_EQ(start(), c.starts);
        EXPECT_EQ(boxes.size(), c.starts ? 0 : 1);
        if (!c.starts)
            continue;
        if (*c.offsetBox) {
            EXPECT_EQ(strip->Text1->Text(), QString::fromUtf8(c.offsetBox));
        }
        if (c.heightTw) {
            EXPECT_EQ(strip->height(), platform::px(c.heightTw));
        }
        EXPECT_EQ(strip->HelalOffset(), c.offset);
        strip->Timer1_Timer();
        EXPECT_EQ(strip->Label3->Caption().size(), 5);
        // A stored text that is no known code is left as it was.
        EXPECT_EQ(read(c.name), c.stored);
    }
}

TEST_F(StripTest, FacesTakeTheSystemColoursTheyAreNamedBy)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    const QPalette sys = QApplication::palette();
    ASSERT_NE(sys.color(QPalette::Light), sys.color(QPalette::Midlight));
    struct Case {
        const char* name;
        QWidget* w;
        QPalette::ColorRole role;
        QColor colour;
    } cases[] = {
        // Light faces are the system's 3-D light colour; the Quran button is a plain one.
        { "Command2", strip->Command2, QPalette::Button, sys.color(QPalette::Midlight) },
        { "cmdOption", strip->cmdOption, QPalette::Button, sys.color(QPalette::Midlight) },
        { "Command1", strip->Command1, QPalette::Button, sys.color(QPalette::Midlight) },
        { "Command3", strip->Command3, QPalette::Button, sys.color(QPalette::Midlight) },
        { "Command4", strip->Command4, QPalette::Button, sys.color(QPalette::Midlight) },
        { "cmdSera", strip->cmdSera, QPalette::Button, sys.color(QPalette::Midlight) },
        { "Command7", strip->Command7, QPalette::Button, sys.color(QPalette::Midlight) },
        { "cmdMafateh", strip->cmdMafateh, QPalette::Button, sys.color(QPalette::Midlight) },
        { "cmdKafarat", strip->cmdKafarat, QPalette::Button, sys.color(QPalette::Midlight) },
        { "Command6", strip->Command6, QPalette::Button, sys.color(QPalette::Button) },
        // The Hijri line starts on the 3-D highlight colour, the Gregorian one on white, both navy.
        { "lblDate back", strip->lblDate, QPalette::Window, sys.color(QPalette::Light) },
        { "lblDate text", strip->lblDate, QPalette::WindowText, QColor(0, 0, 128) },
        { "lblDateE back", strip->lblDateE, QPalette::Window, Qt::white },
        { "lblDateE text", strip->lblDateE, QPalette::WindowText, QColor(0, 0, 128) },
        { "lblWaqt text", strip->lblWaqt, QPalette::WindowText, Qt::white },
        { "lblWaqt2 text", strip->lblWaqt2, QPalette::WindowText, Qt::white },
        { "OnTopCheck text", strip->OnTopCheck, QPalette::WindowText, sys.color(QPalette::HighlightedText) },
        { "window", strip.get(), QPalette::Window, kStripBack },
        { "Frame4 text", strip->Frame4, QPalette::WindowText, Qt::black },
        { "Option4 text", strip->Option4, QPalette::WindowText, Qt::black },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.w->palette().color(c.role), c.colour) << c.name;
    EXPECT_TRUE(strip->lblDate->autoFillBackground());
    EXPECT_TRUE(strip->lblDateE->autoFillBackground());

    // A day without occasions gives both lines the colour the Hijri line started with; an occasion day green.
    struct Day {
        int month, day;   // Hijri, as the line shows it (the offset box holds 1)
        QColor colour;
    } days[] = { { 7, 5, sys.color(QPalette::Light) }, { 7, 13, QColor(192, 255, 192) }, { 7, 20, sys.color(QPalette::Light) } };
    const QCalendar hijri(QCalendar::System::IslamicCivil);
    for (const Day& d : days) {
        SCOPED_TRACE(d.day);
        platform::Clock::setFixed(QDateTime(hijri.dateFromParts(1448, d.month, d.day + 1), QTime(8, 0)));
        strip->Timer1_Timer();
        EXPECT_EQ(strip->lblDate->palette().color(QPalette::Window), d.colour);
        EXPECT_EQ(strip->lblDateE->palette().color(QPalette::Window), d.colour);
    }
}

TEST_F(StripTest, LettersOfTheFourLinesStayInTheirUncoveredPart)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    strip->Image1_Click();
    const QCalendar hijri(QCalendar::System::IslamicCivil);
    // Long weekday and month names, and months whose names reach deepest below the line.
    struct Day {
        int year, month, day;
    } days[] = { { 1448, 3, 28 }, { 1448, 6, 29 }, { 1448, 12, 29 }, { 1448, 5, 9 }, { 1448, 11, 17 } };
    for (const Day& d : days) {
        platform::Clock::setFixed(QDateTime(hijri.dateFromParts(d.year, d.month, d.day), QTime(8, 0)));
        strip->Timer1_Timer();
        struct Line {
            const char* name;
            tk::Label* label;
            QColor behind;
            int uncovered;   // rows of the line that the line below leaves showing
            int rightLimit;  // first column hidden under something else
        } lines[] = {
            // Folded to its collapsed height the strip shows the Hijri line alone.
            { "lblDate", strip->lblDate, strip->lblDate->palette().color(QPalette::Window), platform::px(250),
              strip->Image1->x() },
            { "lblWaqt", strip->lblWaqt, kStripBack, strip->lblWaqt2->y() - strip->lblWaqt->y(), strip->lblWaqt->width() },
            { "lblWaqt2", strip->lblWaqt2, kStripBack, strip->lblDateE->y() - strip->lblWaqt2->y(),
              strip->lblWaqt2->width() },
            { "lblDateE", strip->lblDateE, Qt::white, strip->lblDateE->height(), strip->Image3->x() },
        };
        for (const Line& l : lines) {
            SCOPED_TRACE(std::string(l.name) + ": " + l.label->Caption().toStdString());
            const QRect ink = inkOf(l.label, l.behind);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_LT(ink.bottom(), l.uncovered);
            EXPECT_GT(ink.left(), 0);
            EXPECT_LT(ink.right(), l.rightLimit);
            EXPECT_LT(ink.bottom(), l.label->height() - 1);
        }
    }
}

TEST_F(StripTest, CaptionsOfTheButtonBlockAndPanelFitTheirControls)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    strip->Image1_Click();
    strip->cmdOption_Click();
    strip->show();
    const QList<QWidget*> controls = {
        strip->OnTopCheck, strip->optCenter, strip->optRight, strip->optLeft, strip->Option1, strip->Option2,
        strip->Option3,    strip->Option4,   strip->Option5,  strip->Label10, strip->Label12, strip->Label9,
    };
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->metaObject()->className() + std::string(" ") + w->property("text").toString().toStdString());
        // Within its container, and wide enough for its caption.
        EXPECT_GE(w->x(), 0);
        EXPECT_LE(w->geometry().right(), w->parentWidget()->width() - 1);
        EXPECT_LE(w->fontMetrics().height(), w->height());
        // The caption's far end is drawn whole, clear of the control's left edge.
        EXPECT_GT(inkOf(w, w->palette().color(QPalette::Window)).left(), 0);
    }
    // Every caption of a button fits its face on one line but for the one tall button.
    for (tk::CommandButton* b : { strip->Command2, strip->cmdOption, strip->Command1, strip->Command3, strip->Command4,
                                  strip->cmdSera, strip->Command7, strip->cmdMafateh, strip->cmdKafarat, strip->cmdApply }) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 4);
    }
    // The city chooser's label stands where it was drawn, above the chooser and clear of it.
    EXPECT_EQ(strip->Label9->mapTo(strip.get(), QPoint()), QPoint(platform::px(2520), platform::px(6840)));
    EXPECT_LE(strip->Label9->geometry().bottom(), strip->comCountry->y());
}

TEST_F(StripTest, EachLauncherShowsOneWindowOfItsKindAndFolds)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    strip->show();
    struct Case {
        const char* window;
        QWidget* launcher;
        bool fromOptions;
    } cases[] = {
        { "frmKafarat", strip->cmdKafarat, false }, { "frmMafatih", strip->cmdMafateh, true },
        { "frmSera", strip->cmdSera, false },       { "frmAwqat", strip->Command3, true },
        { "frmFalak", strip->Command4, false },     { "frmQuran", strip->Command6, true },
        { "Form1", strip->Command7, false },        { "frmAbout", strip->Image5, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        for (int time = 0; time < 2; ++time) {
            QTest::mouseClick(strip->Image1, Qt::LeftButton);
            if (c.fromOptions)
                QTest::mouseClick(strip->cmdOption, Qt::LeftButton);
            ASSERT_TRUE(c.launcher->isVisible());
            QTest::mouseClick(c.launcher, Qt::LeftButton);
            EXPECT_EQ(windowsShowing(c.window), 1);
            EXPECT_EQ(strip->height(), platform::px(250));
            EXPECT_TRUE(strip->Image1->isVisible());
            EXPECT_FALSE(strip->Image2->isVisible());
        }
    }
    closeOtherWindows(strip.get());
}

TEST_F(StripTest, ClosingWritesOffsetAndCityButNotTheOtherWindowsSettings)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama"), QStringLiteral("USA-Miami") });
    struct Case {
        const char* how;
        bool byPicture;
    } cases[] = { { "close picture", true }, { "window closed", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RegEdit::DeleteSetting(RegEdit::SettingsKey);
        ended = 0;
        ASSERT_TRUE(start());
        strip->show();
        QTest::mouseClick(strip->Image1, Qt::LeftButton);
        QTest::mouseClick(strip->cmdKafarat, Qt::LeftButton);
        ASSERT_NE(frmKafarat::loaded(), nullptr);
        frmKafarat::loaded()->ComExchange->setText(QStringLiteral("Dinar"));
        strip->Text1->setText(QStringLiteral("4"));
        strip->txtCountry->setText(QStringLiteral("USA-Miami"));
        if (c.byPicture)
            strip->Image3_Click();
        else
            strip->close();
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(read("Helal"), QStringLiteral("4"));
        EXPECT_EQ(read("MyCountry"), QStringLiteral("USA-Miami"));
        EXPECT_EQ(read("Exchange"), QString());
        // Tidy up without its closing work reaching the next case.
        frmKafarat::loaded()->hide();
        delete frmKafarat::loaded();
    }
}

TEST_F(StripTest, AlwaysOnTopNeitherMovesNorResizesAndIsNotStored)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    write("Side", QStringLiteral("L"));
    ASSERT_TRUE(start());
    strip->show();
    QTest::mouseClick(strip->Image1, Qt::LeftButton);
    const QRect place = strip->geometry();
    const QStringList stored = { read("Form"), read("Side"), read("DateShow"), read("Helal"), read("MyCountry") };
    EXPECT_FALSE(strip->OnTopCheck->Value());
    EXPECT_FALSE(strip->windowFlags() & Qt::WindowStaysOnTopHint);
    for (bool on : { true, false }) {
        SCOPED_TRACE(on);
        QTest::mouseClick(strip->OnTopCheck, Qt::LeftButton);
        EXPECT_EQ(strip->OnTopCheck->Value(), on);
        EXPECT_EQ(bool(strip->windowFlags() & Qt::WindowStaysOnTopHint), on);
        EXPECT_TRUE(strip->isVisible());
        EXPECT_EQ(strip->geometry(), place);
        // Still a strip without a frame or a taskbar button.
        EXPECT_TRUE(strip->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(strip->windowType(), Qt::Tool);
    }
    EXPECT_EQ(QStringList({ read("Form"), read("Side"), read("DateShow"), read("Helal"), read("MyCountry") }), stored);
}

// A button of the strip reached with Tab shows that it has the keyboard: a mark along the inside of
// its edge, which the same button without the focus, or focused by the mouse, does not show.
TEST_F(StripTest, ButtonsReachedWithTabShowAFocusMark)
{
    writeCountryFile({ QStringLiteral("BAHRAIN-Manama") });
    ASSERT_TRUE(start());
    strip->Image1_Click();
    strip->show();
    strip->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(strip.get()));
    // The rows just inside the edge of the face, where a caption never reaches.
    const auto ring = [](const QImage& face) {
        QList<QRgb> out;
        for (int x = 4; x < face.width() - 4; ++x)
            out << face.pixel(x, 3) << face.pixel(x, face.height() - 4);
        return out;
    };
    // Pixels that stand out clearly from what the other picture has there, not a faint tint.
    const auto differing = [](const QList<QRgb>& a, const QList<QRgb>& b) {
        int n = 0;
        for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i) {
            const QRgb p = a.at(i), q = b.at(i);
            n += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 150;
        }
        return n;
    };
    for (tk::CommandButton* b : { strip->Command2, strip->cmdOption, strip->Command6, strip->Command1, strip->Command3,
                                  strip->Command4, strip->cmdSera, strip->Command7, strip->cmdMafateh, strip->cmdKafarat }) {
        SCOPED_TRACE(b->text().toStdString());
        strip->setFocus(Qt::OtherFocusReason);
        strip->setAttribute(Qt::WA_KeyboardFocusChange, false);
        const QList<QRgb> plain = ring(b->grab().toImage());
        b->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(b->hasFocus());
        const QList<QRgb> byMouse = ring(b->grab().toImage());
        // Tab from the control before it in the focus chain.
        QWidget* before = b->previousInFocusChain();
        while (before && !(before->focusPolicy() & Qt::TabFocus))
            before = before->previousInFocusChain();
        ASSERT_NE(before, nullptr);
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(b->hasFocus()) << "Tab did not reach the button";
        const QList<QRgb> byTab = ring(b->grab().toImage());
        EXPECT_EQ(differing(byMouse, plain), 0);
        // Along a good part of both rows, not a pixel here and there.
        EXPECT_GT(differing(byTab, plain), plain.size() / 4);
    }
}
