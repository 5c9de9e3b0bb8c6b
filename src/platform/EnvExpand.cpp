/*
 * Replaces each %NAME% by its environment value. The scan copies plain text through, pairs each
 * percent sign with the next one, and hands the name between them to lookUp, which tries the exact
 * name first and then any variable whose name matches without regard to case.
 */
#include "platform/EnvExpand.h"

#include <QProcessEnvironment>

namespace platform {

namespace {
bool lookUp(const QString& name, QString* value)
{
    // An empty name (from "%%") or one holding '=' is never looked up, so the text keeps both
    // signs.
    if (name.isEmpty() || name.contains(u'='))
        return false;
    if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
        *value = qEnvironmentVariable(name.toLocal8Bit().constData());
        return true;
    }
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            *value = env.value(key);
            return true;
        }
    }
    return false;
}
} // namespace

QString expandEnvironmentStrings(const QString& text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'%', i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const qsizetype close = text.indexOf(u'%', open + 1);
        if (close < 0) {
            out += QStringView(text).mid(open);
            break;
        }
        QString value;
        if (lookUp(text.mid(open + 1, close - open - 1), &value))
            out += value;
        else
            out += QStringView(text).mid(open, close - open + 1);
        // A closing sign is never reused as an opening one: with A unset, "%A%B%" stays "%A%B%".
        i = close + 1;
    }
    return out;
}

} // namespace platform
