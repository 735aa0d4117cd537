/*
 * Data-driven Qt tests for three quoting helpers: identifier quoting for PostgreSQL and MySQL,
 * string literals with and without backslash escapes, and the MySQL database name used in GRANT.
 * For each test, Qt Test first runs the matching _data slot to build named rows. It then runs the
 * test slot once per row, and QFETCH reads that row's columns by name.
 */
#include "sqlquoting.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_sqlquoting : public QObject
{
    Q_OBJECT

private slots:
    void quotedIdentifier_data();
    void quotedIdentifier();
    void stringLiteral_data();
    void stringLiteral();
    void mySqlGrantDatabase_data();
    void mySqlGrantDatabase();
};

void tst_sqlquoting::quotedIdentifier_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("postgres");
    QTest::addColumn<QString>("mysql");

    // Each dialect doubles only its own quote character and keeps every other character verbatim:
    // a"b becomes "a""b" for PostgreSQL but stays `a"b` for MySQL.
    QTest::newRow("plain")          << u"corvell"_s    << u"\"corvell\""_s      << u"`corvell`"_s;
    QTest::newRow("double quote")   << u"a\"b"_s       << u"\"a\"\"b\""_s       << u"`a\"b`"_s;
    QTest::newRow("backquote")      << u"a`b"_s        << u"\"a`b\""_s          << u"`a``b`"_s;
    QTest::newRow("already quoted") << u"\"x\""_s      << u"\"\"\"x\"\"\""_s    << u"`\"x\"`"_s;
    QTest::newRow("dot")            << u"a.b"_s        << u"\"a.b\""_s          << u"`a.b`"_s;
    QTest::newRow("blanks")         << u" a b "_s      << u"\" a b \""_s        << u"` a b `"_s;
    QTest::newRow("single quote")   << u"it's"_s       << u"\"it's\""_s         << u"`it's`"_s;
    QTest::newRow("backslash")      << u"back\\slash"_s << u"\"back\\slash\""_s << u"`back\\slash`"_s;
    QTest::newRow("non-ASCII")      << u"Zeiterfassung-ä€"_s << u"\"Zeiterfassung-ä€\""_s << u"`Zeiterfassung-ä€`"_s;
    // A null input still yields an empty quoted pair rather than failing.
    QTest::newRow("empty")          << QString()       << u"\"\""_s             << u"``"_s;
    // clang-format on
}

void tst_sqlquoting::quotedIdentifier()
{
    QFETCH(QString, name);
    QFETCH(QString, postgres);
    QFETCH(QString, mysql);

    QCOMPARE(::quotedIdentifier(name, SqlDialect::PostgreSql), postgres);
    QCOMPARE(::quotedIdentifier(name, SqlDialect::MySql), mysql);
}

void tst_sqlquoting::stringLiteral_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("backslashEscapes");

    QTest::newRow("plain")        << u"secret"_s     << u"'secret'"_s         << u"'secret'"_s;
    QTest::newRow("empty")        << QString()       << u"''"_s               << u"''"_s;
    QTest::newRow("single quote") << u"it's"_s       << u"'it''s'"_s          << u"'it''s'"_s;
    // With backslash escapes on, the backslash is doubled as well as the quote, so a\'b becomes
    // 'a\\''b'. The standard form leaves the backslash alone.
    QTest::newRow("backslash")    << u"a\\'b"_s      << u"'a\\''b'"_s         << u"'a\\\\''b'"_s;
    QTest::newRow("double quote") << u"a\"b"_s       << u"'a\"b'"_s           << u"'a\"b'"_s;
    QTest::newRow("non-ASCII")    << u"pässwörd"_s   << u"'pässwörd'"_s       << u"'pässwörd'"_s;
    // clang-format on
}

void tst_sqlquoting::stringLiteral()
{
    QFETCH(QString, text);
    QFETCH(QString, standard);
    QFETCH(QString, backslashEscapes);

    QCOMPARE(::stringLiteral(text, false), standard);
    QCOMPARE(::stringLiteral(text, true), backslashEscapes);
}

void tst_sqlquoting::mySqlGrantDatabase_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("grantDatabase"); // null: no form names this database alone

    QTest::newRow("plain")      << u"corvell"_s  << u"`corvell`"_s;
    // The wildcards _ and % get a backslash, a backslash is doubled, and a backquote is doubled as
    // in identifiers.
    QTest::newRow("wildcards")  << u"my_app%"_s  << u"`my\\_app\\%`"_s;
    QTest::newRow("backslash")  << u"a\\b"_s     << u"`a\\\\b`"_s;
    QTest::newRow("backquote")  << u"a`_b"_s     << u"`a``\\_b`"_s;
    // The server takes at most 64 characters there, escapes included.
    const QString filler(58, u'x');
    // Traced: "a_b_" plus 58 x is 62 characters, and escaping the two underscores adds 2, reaching
    // exactly 64.
    QTest::newRow("64 once escaped") << u"a_b_"_s + filler        << u"`a\\_b\\_"_s + filler + u'`';
    // Past it there is no form that names this database alone.
    QTest::newRow("65 once escaped") << u"a_b_"_s + filler + u'x' << QString();
    // The raw 40 characters fit, but escaping doubles them to 80, which is over the limit.
    QTest::newRow("40 percent signs") << QString(40, u'%')        << QString();
    // 60 ä plus \_x is 63 characters but far more UTF-8 bytes, so the limit counts characters.
    QTest::newRow("characters, not bytes")
        << QString(60, u'ä') + u"_x"_s << u'`' + QString(60, u'ä') + u"\\_x`"_s;
    // clang-format on
}

void tst_sqlquoting::mySqlGrantDatabase()
{
    QFETCH(QString, name);
    QFETCH(QString, grantDatabase);

    const std::optional<QString> grant = ::mySqlGrantDatabase(name);
    // Presence is checked separately because value_or turns a missing result into a null string,
    // which QCOMPARE would treat as equal to an empty one.
    QCOMPARE(grant.has_value(), !grantDatabase.isNull());
    QCOMPARE(grant.value_or(QString()), grantDatabase);
}

// The test needs no application object, and the moc include is required because the Q_OBJECT class
// lives in this .cpp file.
QTEST_APPLESS_MAIN(tst_sqlquoting)
#include "tst_sqlquoting.moc"
