/*
 * Builds SQL text from typed values: an identifier in the dialect's quote, a single-quoted
 * literal, and the database pattern of a MySQL grant, whose escaped name then goes through the
 * same identifier quoting.
 */
#include "sqlquoting.h"

#include <QList>

using namespace Qt::StringLiterals;

QString quotedIdentifier(const QString &name, SqlDialect dialect)
{
    const QChar quote = dialect == SqlDialect::MySql ? u'`' : u'"';
    QString doubled = name;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString stringLiteral(const QString &text, bool backslashEscapes)
{
    QString escaped = text;
    if (backslashEscapes)
        escaped.replace(u'\\', "\\\\"_L1);
    escaped.replace(u'\'', "''"_L1);
    return u'\'' + escaped + u'\'';
}

std::optional<QString> mySqlGrantDatabase(const QString &databaseName)
{
    QString pattern;
    // Example: my_app becomes my\_app, then `my\_app`; a backslash in the name becomes two.
    for (const QChar c : databaseName) {
        if (c == u'_' || c == u'%' || c == u'\\')
            pattern += u'\\';
        pattern += c;
    }
    // The server counts characters, not bytes.
    constexpr qsizetype maximumNameLength = 64;
    // toUcs4 counts a character outside the BMP once, not as its two UTF-16 units.
    if (pattern.toUcs4().size() > maximumNameLength)
        return std::nullopt;
    return quotedIdentifier(pattern, SqlDialect::MySql);
}
