// The strip's prayer times: the chosen city's lines of "txtCountry.txt", today's row, and the chain of
// hidden controls that carries its first 27 characters to lblWaqt.
#include "app/frmDate.h"

#include <QByteArrayMatcher>
#include <QDir>
#include <QFile>

#include <cstring>

#include "occasions/CityClock.h"
#include "occasions/CountryList.h"
#include "platform/AppPaths.h"
#include "platform/DateFunctions.h"
#include "platform/TextFile.h"
#include "services/RegEdit.h"

namespace {
const QString kMyCountry = RegEdit::SettingsKey + QStringLiteral("MyCountry");

QString countryFilePath()
{
    QString folder = platform::programFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("txtCountry.txt");
}

// The lines of `data` (whole lines only) that contain the needle, appended whole and in order.
void appendLinesWith(const char* data, qsizetype size, const QByteArrayMatcher& matcher, qsizetype needleSize,
                     QStringList& lines)
{
    qsizetype from = 0;
    qsizetype lastLineStart = -1;
    while (true) {
        const qsizetype hit = matcher.indexIn(data, size, from);
        if (hit < 0)
            return;
        qsizetype start = hit;
        while (start > 0 && data[start - 1] != '\n' && data[start - 1] != '\r')
            --start;
        qsizetype end = hit + needleSize;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        if (start != lastLineStart) {
            lines.append(platform::decode1256(QByteArray::fromRawData(data + start, end - start)));
            lastLineStart = start;
        }
        from = end;
    }
}

// The lines of the file that contain the name (exact, case-sensitive, anywhere), whole and in file order.
// The name is plain text of the code page, so it is matched on the bytes and only hits are decoded. The
// file (some 6 MB) is read and scanned a piece at a time into one small buffer, never copied whole: a
// fresh process then neither allocates nor touches the pages of a copy of the whole file.
bool readCityLines(const QString& path, const QString& name, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle = platform::encode1256(name);
    // A name with a line break, or with a character the code page cannot write (the encoder would put
    // "?" in its place), is in no line of the file.
    if (needle.contains('\r') || needle.contains('\n') || platform::decode1256(needle) != name)
        return true;
    if (needle.isEmpty()) {
        // Every line contains the empty text.
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        lines = platform::splitLines(platform::decode1256(bytes));
        return true;
    }
    const QByteArrayMatcher matcher(needle);
    constexpr qsizetype Piece = 256 * 1024;
    // The buffer always begins at the start of a line: the unfinished last line of a piece is carried
    // to the front and completed by the next.
    QByteArray buffer;
    qsizetype carried = 0;
    while (true) {
        buffer.resize(carried + Piece);
        const qint64 got = file.read(buffer.data() + carried, Piece);
        if (got < 0)
            return false;
        const qsizetype filled = carried + got;
        if (got == 0) {
            // The end of the file ends the last line, with or without its line end.
            appendLinesWith(buffer.constData(), filled, matcher, needle.size(), lines);
            return true;
        }
        qsizetype whole = filled;
        while (whole > 0 && buffer.at(whole - 1) != '\n' && buffer.at(whole - 1) != '\r')
            --whole;
        appendLinesWith(buffer.constData(), whole, matcher, needle.size(), lines);
        carried = filled - whole;
        std::memmove(buffer.data(), buffer.constData() + whole, carried);
    }
}
} // namespace

bool frmDate::vbFind(QString& vbString, tk::ListBox* vbList, short& iStart)
{
    if (iStart < 0)
        iStart = 0;
    if (vbString.isEmpty())
        return false;
    bool found = false;
    const int first = iStart;
    const int last = vbList->ListCount() - 1;
    for (int i = first; i <= last; ++i) {
        vbString = vbString.toLower();
        if (vbList->List(i).toLower().contains(vbString)) {
            vbList->setListIndex(i);
            found = true;
            iStart = static_cast<short>(i + 1);
        }
    }
    return found;
}

QString frmDate::ExtractFileName(const QString& FileName)
{
    const qsizetype slash = FileName.lastIndexOf(u'\\');
    return slash < 0 ? FileName : FileName.mid(slash + 1);
}

QString frmDate::ExtractExtension(const QString& FileName)
{
    const QString name = ExtractFileName(FileName);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool frmDate::LoadCountryTimes()
{
    List1->Clear();
    listWaqt->Clear();
    const QString path = countryFilePath();
    const QString name = txtCountry->Text();
    QStringList lines;
    if (!readCityLines(path, name, lines))
        return false;
    List1->AddItems(lines);
    setWindowTitle(QString::number(List1->ListCount()));
    cmdWaqt_Click();
    return true;
}

void frmDate::cmdWaqt_Click()
{
    listWaqt->Clear();
    QStringList records;
    records.reserve(List1->ListCount());
    for (int i = 0; i < List1->ListCount(); ++i)
        records.append(ExtractExtension(List1->List(i)));
    // The file's lines serve every year on one clock; the rows show this year's clock of each date, on
    // the zone of the city each line names (the name looked for may be only part of it).
    const int hours = occasions::CityClock::hoursOf(records);
    m_waqtDay = platform::DateFunctions::today();
    occasions::LineClocks clocks(m_waqtDay.year());
    QStringList rows;
    rows.reserve(records.size());
    for (int i = 0; i < records.size(); ++i)
        rows.append(clocks.of(List1->List(i)).moved(records[i], hours));
    listWaqt->AddItems(rows);
}

void frmDate::LoadCountryList()
{
    comCountry->addItems(occasions::CountryList());
    comCountry->setCurrentIndex(-1);
}

void frmDate::LoadMyCountry()
{
    const QString stored = RegEdit::ReadSetting(kMyCountry);
    txtCountry->setText(stored.isEmpty() ? QStringLiteral("BAHRAIN-Manama") : stored);
}

void frmDate::txtCountry_Change() { cmdLoad_Click(); }

void frmDate::cmdLoad_Click()
{
    // A failed load is passed over: the timers still go on and the strip keeps its times.
    LoadCountryTimes();
    Timer1->setEnabled(true);
    Timer3->setEnabled(true);
}

void frmDate::cmdApply_Click()
{
    if (comCountry->Text().isEmpty())
        return;
    txtCountry->setText(comCountry->Text());
    RegEdit::WriteSetting(kMyCountry, txtCountry->Text());
}

void frmDate::comCountry_Click() { comCountry->setToolTip(comCountry->Text()); }

void frmDate::txtCountry_MouseMove() { txtCountry->setToolTip(txtCountry->Text()); }

void frmDate::lblDateE2_Change() { Timer3->setEnabled(true); }

void frmDate::Timer3_Timer()
{
    // The strip runs for weeks: each new day takes its clock from the tz database as it is that day, so
    // an update of the database, or a new year's changes, show without a restart. Rows a city's load
    // built today already are on today's clock.
    if (platform::DateFunctions::today() != m_waqtDay)
        cmdWaqt_Click();
    listWaqt->setListIndex(-1);
    listWaqt->clearSelection();
    QString key = lblDateE2->Caption();
    short start = 0;
    vbFind(key, listWaqt, start);
    Timer3->setEnabled(false);
}

void frmDate::listWaqt_Click() { txtWaqt->setText(listWaqt->Text()); }

void frmDate::txtWaqt_Change() { lblWaqt->setCaption(txtWaqt->Text()); }
