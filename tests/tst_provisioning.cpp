/*
 * Commits the setup wizard against live PostgreSQL and MySQL servers and checks, over an admin
 * connection of the test's own, what each commit leaves: the completion text, the tables and
 * columns, the logins and their grants. Each test makes a Scratch for one server, whose names are
 * dropped before use and again in its destructor, types the settings with fillSettings, presses
 * Commit through commit, then reads the outcome and the catalogs. The input tests queue events
 * through the window system while another session holds a lock, or along a Timeline, and check
 * that none reaches the page that follows. cleanup closes the wizard's default connection and
 * requires every top-level widget gone.
 */
#include "setupassistant.h"
#include "sqlquoting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyleHints>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <qpa/qwindowsysteminterface.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// Committing the settings page against the real servers that scripts/test-servers.sh
// starts. Their ports reach the client libraries through PGPORT and MYSQL_TCP_PORT.

namespace {

// The wizard commits through the connection registered under Qt's default name; tests read its
// open state and last error through this name, and cleanup removes it.
const auto defaultConnection = QLatin1StringView(QSqlDatabase::defaultConnection);
const auto serverAddress = u"127.0.0.1"_s;
// Stands between each failure text below and the server's own error, which follows it on the
// completion page; tests check that something follows it.
const auto errorReturned = u"\n\nError Returned: "_s;

// The texts the completion page starts with when a step fails, one per step; the login and grant
// ones end mid-sentence, and the tests add the database name and a closing quote to them.
const auto createDatabaseFailed =
    u"Setup failed-Unable to create database. You may try running the setup assistant again, or create the "
    "database manually."_s;
const auto reopenFailed = u"Setup failed-Unable to use new database. Try completing the database setup manually."_s;
const auto createPunchesFailed =
    u"Setup failed-unable to create punches table.Try completing the database setup manually."_s;
const auto createSystemFailed =
    u"Setup failed-unable to create system table.Try completing the database setup manually."_s;
const auto createGroupsFailed =
    u"Setup failed-unable to create groups table.Try completing the database setup manually."_s;
const auto defaultGroupFailed =
    u"Setup failed-unable to create inital group.Try completing the database setup manually."_s;
const auto createUsersFailed =
    u"Setup failed-unable to create users table.Try completing the database setup manually."_s;
const auto createLoginFailed =
    u"Setup failed-unable to create Velmora Std user. The database is set up, however the user specified was not "
    "created (or may already exist). Please try creating the desired user manually, and granting them privileges "
    "to the 'punches' and 'System' tables on database '"_s;
const auto grantFailed =
    u"Setup failed-unable to grant privilegs to Velmora Std user. The database is set up, however the user "
    "specified may not have the neccesary rights on the Corvell database. Please try creating the desired user "
    "manually, and granting them all privileges to all tables on database '"_s;

// The completion text after a full success; tests pass "<previously defined user>" as login when
// no login was typed.
QString summary(const QString &database, const QString &login)
{
    return u"Database setup completed succesfully. You may now enter the following settings into the Velmora Std "
           "preferences to use your new database.\n\nServer: 127.0.0.1\nDatabase: "_s
        + database + u"\nUsername: "_s + login + u"\nPassword: <Velmora Std user password>"_s;
}

// One server to test against, read from the environment; an empty admin means no server is
// configured, which REQUIRE_SERVER turns into a skip or a failure.
struct Server
{
    QString type; // as the wizard offers it: "PostgreSQL" or "MySQL"
    QString admin;
    QString password;

    bool isMySql() const { return type == "MySQL"_L1; }
    // Every type other than "MySQL" counts as PostgreSQL here, for the driver as for isMySql.
    QString driver() const { return isMySql() ? u"QMYSQL"_s : u"QPSQL"_s; }
};

Server serverOfType(const QString &type)
{
    // TEST_MYSQL_ADMIN and TEST_MYSQL_PASSWORD, or the TEST_PG_ pair; a variable that is not set
    // gives an empty text.
    const QByteArray prefix = type == "MySQL"_L1 ? "TEST_MYSQL_" : "TEST_PG_";
    return {type, qEnvironmentVariable(prefix + "ADMIN"), qEnvironmentVariable(prefix + "PASSWORD")};
}

// Under the test command a server that is not configured is a failure; by hand, a skip.
// A configured server that cannot be reached fails at once, before a commit could wait
// on the wizard's message box.
#define REQUIRE_SERVER(scratch)                                                                                        \
    do {                                                                                                               \
        if ((scratch).server.admin.isEmpty()) {                                                                        \
            if (qEnvironmentVariableIsSet("TEST_SERVERS_REQUIRED"))                                                    \
                QFAIL("no server configured: run the tests through scripts/run-tests.sh");                             \
            QSKIP("no server configured");                                                                             \
        }                                                                                                              \
        QVERIFY2((scratch).connectionError.isEmpty(), qPrintable((scratch).connectionError));                          \
    } while (false)

// The server types as the wizard offers them; a test of both has a row for each.
const QStringList serverTypes = {u"PostgreSQL"_s, u"MySQL"_s};

// One row per server type, named after it; mySqlOnly keeps the MySQL row alone, for a test of
// accounts bound to a host, which PostgreSQL roles do not have.
void addServerRows(bool mySqlOnly = false)
{
    QTest::addColumn<QString>("serverType");
    for (const QString &serverType : serverTypes) {
        if (!mySqlOnly || serverType == "MySQL"_L1)
            QTest::newRow(qPrintable(serverType)) << serverType;
    }
}

// Quotes through the program's own quotedIdentifier in the server's dialect, so a name holding
// quotes, dots or blanks reaches the server as one identifier.
QString quoted(const QString &name, const Server &server)
{
    return quotedIdentifier(name, server.isMySql() ? SqlDialect::MySql : SqlDialect::PostgreSql);
}

// A run-unique prefix, so names never clash with a run that failed halfway.
QString uniquePrefix()
{
    // Static, so one random part for the whole process: a number below 2^30 in base 36, at most
    // six digits since 36^6 is past 2^30. Each call then adds the next counter value, giving for
    // example vtk3z_1_, vtk3z_2_ and so on.
    static const QString run = u"vt%1_"_s.arg(QRandomGenerator::global()->bounded(1u << 30), 0, 36);
    static int counter = 0;
    return run + QString::number(++counter) + u'_';
}

// What one test puts on a server: names dropped before use and again at the end, and
// an admin connection to set things up and to read back what the wizard left.
class Scratch
{
public:
    // Registers the fixture connection even when no server is configured, so the destructor finds
    // a connection to remove. An open failure is kept in connectionError for REQUIRE_SERVER to
    // report inside the test, rather than ending the constructor with an error.
    explicit Scratch(const Server &server)
        : server(server)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(server.driver(), fixtureName);
        db.setHostName(serverAddress);
        db.setUserName(server.admin);
        db.setPassword(server.password);
        // PostgreSQL must connect to some database and postgres is the one picked here; on MySQL
        // no database is named, as a test of the wizard's connection also expects.
        if (!server.isMySql())
            db.setDatabaseName(u"postgres"_s);
        if (server.admin.isEmpty())
            return;
        if (!db.open()) {
            connectionError = u"cannot reach the %1 server: %2"_s.arg(server.type, db.lastError().text());
            return;
        }
        // Whether this session reads backslashes in literals as escapes, as the program asks.
        backslashEscapes = column(server.isMySql() ? u"SELECT @@SESSION.sql_mode NOT LIKE '%NO_BACKSLASH_ESCAPES%'"_s
                                                   : u"SELECT current_setting('standard_conforming_strings') = 'off'"_s)
                               .value(0)
                               .toBool();
    }

    // The wizard's connection is closed first, so a database it still has open does not block its
    // drop; databases go before logins, since PostgreSQL refuses to drop a role that still holds
    // rights on a database; the undo statements restore server settings last.
    ~Scratch()
    {
        closeDefaultConnection();
        // A plain drop waits for an autovacuum worker to leave; WITH (FORCE) would fail on
        // one, since an admin that is not superuser may not end it.
        for (const QString &database : std::as_const(databases))
            run(u"DROP DATABASE IF EXISTS "_s + quoted(database, server));
        for (const QString &login : std::as_const(logins))
            dropLogin(login);
        for (const QString &statement : std::as_const(undo))
            run(statement);
        QSqlDatabase::removeDatabase(fixtureName);
    }

    // Static so cleanup and tests can call it without a Scratch. database(name, false) fetches the
    // handle without opening it; the handle is a temporary, gone before removeDatabase, which
    // would otherwise warn that the connection is still in use.
    static void closeDefaultConnection()
    {
        if (QSqlDatabase::contains(defaultConnection)) {
            QSqlDatabase::database(defaultConnection, false).close();
            QSqlDatabase::removeDatabase(defaultConnection);
        }
    }

    // A fresh name that ends in the given text; dropped before use and at the end.
    QString database(const QString &tail = u"db"_s) { return databaseNamed(uniquePrefix() + tail); }

    // Registered for the end before the first drop, so the name is dropped at the end whatever the
    // test does with it.
    QString databaseNamed(const QString &name)
    {
        dropAtEnd(name);
        run(u"DROP DATABASE IF EXISTS "_s + quoted(name, server));
        return name;
    }

    void dropAtEnd(const QString &database) { databases << database; }

    QString login(const QString &tail = u"login"_s) { return loginNamed(uniquePrefix() + tail); }

    // Like databaseNamed: registered first, then any account of that name left by an earlier run
    // is dropped.
    QString loginNamed(const QString &name)
    {
        logins << name;
        dropLogin(name);
        return name;
    }

    bool createDatabase(const QString &name) { return run(u"CREATE DATABASE "_s + quoted(name, server)); }

    // A MySQL admin login of the test's own, given only the rights named ("CREATE USER ON *.*").
    std::optional<Server> limitedAdmin(const QStringList &rights)
    {
        // A copy of the configured server, so driver and type stay and only the login and password
        // change. The login is made through login() and so dropped at the end; any step that fails
        // gives none. The grants name no host, which MySQL reads as '%', the host the login was
        // made for.
        Server admin = server;
        admin.admin = login(u"admin"_s);
        admin.password = u"limited-%1"_s.arg(QRandomGenerator::global()->generate());
        if (!createLogin(admin.admin, admin.password))
            return std::nullopt;
        for (const QString &right : rights) {
            if (!run(u"GRANT "_s + right + u" TO "_s + quoted(admin.admin, server)))
                return std::nullopt;
        }
        return admin;
    }

    // On MySQL an account is name@host with the host as a string literal; PostgreSQL roles have no
    // host, so host is ignored there. Example on MySQL, name a, password it's: CREATE USER `a`@'%'
    // IDENTIFIED BY 'it''s'.
    bool createLogin(const QString &name, const QString &password, const QString &host = u"%"_s)
    {
        const QString account = quoted(name, server) + (server.isMySql() ? u"@"_s + literal(host) : QString());
        return run(u"CREATE USER "_s + account + (server.isMySql() ? u" IDENTIFIED BY "_s : u" WITH PASSWORD "_s)
                   + literal(password));
    }

    // Runs a statement as the admin; on the given database when one is named.
    bool run(const QString &sql, const QString &database = {})
    {
        // A failed statement warns with its text and the server's error and gives false; tests
        // that need it to succeed wrap the call in QVERIFY, while the drops in the destructor only
        // warn.
        return withConnection(database, [&](QSqlDatabase db) {
            QSqlQuery query(db);
            if (query.exec(sql))
                return true;
            qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
            return false;
        });
    }

    // Prepended, so the destructor runs these statements in the reverse order of registration, the
    // last change undone first.
    void runLater(const QString &sql) { undo.prepend(sql); }

    // A string literal that this connection reads back as the text.
    QString literal(const QString &text) const { return stringLiteral(text, backslashEscapes); }

    // The first column of every row, with the values bound in order.
    QVariantList column(const QString &sql, const QVariantList &values = {}, const QString &database = {})
    {
        // A failed prepare or exec only warns and leaves the list empty; the work reports true in
        // either case, so withConnection's result is not used here.
        QVariantList result;
        withConnection(database, [&](QSqlDatabase db) {
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (!query.exec())
                qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
            while (query.next())
                result << query.value(0);
            return true;
        });
        return result;
    }

    // Holds only when the catalog returns exactly one row spelled as given; the name is bound as a
    // value, so quotes and wildcards in it need no escaping.
    bool databaseExists(const QString &name)
    {
        return column(server.isMySql() ? u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"_s
                                       : u"SELECT datname FROM pg_database WHERE datname = ?"_s,
                      {name})
            == QVariantList {name};
    }

    // MySQL: the hosts of the accounts of that name; PostgreSQL: the role's name.
    QStringList loginAccounts(const QString &name)
    {
        // Example on MySQL: {"%", "localhost"} for a login made for any host and for the loopback;
        // on PostgreSQL {name} or nothing.
        QStringList accounts;
        for (const QVariant &value :
             column(server.isMySql() ? u"SELECT Host FROM mysql.user WHERE User = ? ORDER BY Host"_s
                                     : u"SELECT rolname FROM pg_roles WHERE rolname = ?"_s,
                    {name}))
            accounts << value.toString();
        return accounts;
    }

    // The names of the database's tables, in order.
    QStringList tables(const QString &database)
    {
        // Taken from schema, whose rows come sorted by table name, so removeDuplicates leaves the
        // tables in that order; a table without columns would not show.
        QStringList names;
        for (const QString &column : schema(database))
            names << column.section(u'.', 0, 0);
        names.removeDuplicates();
        return names;
    }

    // Every column as the server's catalogs describe it: "table.column type", then
    // " NOT NULL", " DEFAULT expression", " auto_increment" and " PRIMARY KEY" where they hold.
    QStringList schema(const QString &database)
    {
        // Runs on the connection opened on that database: DATABASE() on MySQL, the public schema
        // on PostgreSQL. The seventh column is EXTRA on MySQL and always empty on PostgreSQL, so
        // both results are read the same way.
        const QString sql = server.isMySql()
            // COLUMN_KEY calls a unique key PRI too where a table has no primary key.
            ? u"SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE = 'NO', COLUMN_DEFAULT, EXISTS (SELECT 1 "
              "FROM information_schema.STATISTICS s WHERE s.TABLE_SCHEMA = c.TABLE_SCHEMA AND s.TABLE_NAME = "
              "c.TABLE_NAME AND s.COLUMN_NAME = c.COLUMN_NAME AND s.INDEX_NAME = 'PRIMARY'), EXTRA "
              "FROM information_schema.COLUMNS c WHERE TABLE_SCHEMA = DATABASE() "
              "ORDER BY TABLE_NAME, ORDINAL_POSITION"_s
            : u"SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
              "pg_get_expr(d.adbin, d.adrelid), EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid "
              "AND i.indisprimary AND a.attnum = ANY (i.indkey)), '' "
              "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
              "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
              "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' AND a.attnum > 0 "
              "AND NOT a.attisdropped ORDER BY c.relname, a.attnum"_s;
        QStringList columns;
        withConnection(database, [&](QSqlDatabase db) {
            QSqlQuery query(db);
            if (!query.exec(sql))
                qWarning("%s", qPrintable(query.lastError().text()));
            while (query.next()) {
                // Example: "groups.id integer NOT NULL DEFAULT nextval('groups_id_seq'::regclass)
                // PRIMARY KEY"; on MySQL EXTRA (auto_increment) comes before PRIMARY KEY, the
                // order applicationSchema lists.
                QString column =
                    query.value(0).toString() + u'.' + query.value(1).toString() + u' ' + query.value(2).toString();
                if (query.value(3).toBool())
                    column += u" NOT NULL"_s;
                // MariaDB writes a missing default as NULL.
                if (const QString fallback = query.value(4).toString(); !fallback.isEmpty() && fallback != "NULL"_L1)
                    column += u" DEFAULT "_s + fallback;
                if (const QString extra = query.value(6).toString(); !extra.isEmpty())
                    column += u' ' + extra;
                if (query.value(5).toBool())
                    column += u" PRIMARY KEY"_s;
                columns << column;
            }
            return true;
        });
        return columns;
    }

    // The server as configured; connectionError is set only by the constructor, and
    // backslashEscapes stays false when the server could not be reached.
    const Server server;
    QString connectionError;
    bool backslashEscapes = false;

private:
    // An empty database means the fixture connection itself. Otherwise a clone of it is opened on
    // that database for this call alone; its handle lives in the inner block so it is gone before
    // removeDatabase, which would warn that the clone is still in use. A clone that cannot open
    // warns and gives false.
    bool withConnection(const QString &database, const std::function<bool(QSqlDatabase)> &work)
    {
        if (database.isEmpty())
            return work(QSqlDatabase::database(fixtureName));
        const QString name = fixtureName + u"-on-database"_s;
        bool result = false;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(fixtureName, name);
            db.setDatabaseName(database);
            if (db.open())
                result = work(db);
            else
                qWarning("fixture cannot open %s: %s", qPrintable(database), qPrintable(db.lastError().text()));
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }

    // On MySQL both the any-host and the loopback-bound account of that name are dropped in one
    // statement; IF EXISTS lets either be absent.
    void dropLogin(const QString &name)
    {
        if (!server.isMySql()) {
            run(u"DROP ROLE IF EXISTS "_s + quoted(name, server));
            return;
        }
        const QString user = quoted(name, server);
        run(u"DROP USER IF EXISTS "_s + user + u"@'%', "_s + user + u"@'localhost'"_s);
    }

    const QString fixtureName = u"fixture"_s;
    QStringList databases;
    QStringList logins;
    QStringList undo;
};

// Each insert names only columns that applicationSchema lists for its table; the ids come from the
// server's numbering and users.groupid takes its default of 0.
const QStringList rowPerTable = {
    u"INSERT INTO punches (punchuser, punchtype) VALUES (1, 'in')"_s,
    u"INSERT INTO system (itemkey, value) VALUES ('key', 'value')"_s,
    u"INSERT INTO groups (name) VALUES ('group')"_s,
    u"INSERT INTO users (username) VALUES ('user')"_s,
};

// Logs in as a user of the new database and adds a row to each of its four tables;
// the error of the first step that fails, or an empty text.
QString logInAndAddRows(const Server &server, const QString &login, const QString &password, const QString &database)
{
    // A connection of its own name, so neither the wizard's nor the fixture's is touched; the
    // inner block ends every handle before removeDatabase. When the open fails, error is already
    // set and no insert is tried.
    const QString name = u"as-login"_s;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(server.driver(), name);
        db.setHostName(serverAddress);
        db.setUserName(login);
        db.setPassword(password);
        db.setDatabaseName(database);
        if (!db.open())
            error = db.lastError().text();
        QSqlQuery query(db);
        // The serial keys take their next value, so on PostgreSQL this needs the sequences' rights too.
        for (const QString &insert : rowPerTable) {
            if (error.isEmpty() && !query.exec(insert))
                error = insert + u": "_s + query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

// What a test types beyond the server and admin; an empty login leaves the login step out, which
// the placeholder in the summary then shows.
struct Settings
{
    QString database;
    bool createDatabase = true;
    QString login;
    QString loginPassword;
};

// Only when the wizard is not yet on page 1, the settings page, is it shown and moved there, so a
// later call edits the page in place. The widgets are found by their object names in the generated
// form.
void fillSettings(setupassistant &wizard, const Server &server, const QString &adminPassword, const Settings &settings)
{
    if (wizard.currentId() != 1) {
        wizard.show();
        wizard.next();
    }
    const auto edit = [&](const char *name) { return wizard.findChild<QLineEdit *>(QLatin1StringView(name)); };
    wizard.findChild<QComboBox *>(u"cbDatabaseType"_s)->setCurrentText(server.type);
    edit("leDatabaseServer")->setText(serverAddress);
    edit("leAdminUser")->setText(server.admin);
    edit("leAdminPassword")->setText(adminPassword);
    edit("leDBName")->setText(settings.database);
    wizard.findChild<QCheckBox *>(u"cbCreateDB"_s)->setChecked(settings.createDatabase);
    edit("leCorvellUser")->setText(settings.login);
    edit("leCorvellPassword")->setText(settings.loginPassword);
}

// Replaces the text of a line edit the way a user pastes it, control characters and all.
void paste(QLineEdit *edit, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    edit->selectAll();
    edit->paste();
}

// Presses the commit button; true when the wizard reached the completion page.
bool commit(setupassistant &wizard)
{
    // A disabled Commit button, as when a mandatory field is empty, gives false without a click.
    // click() runs the page's validation before it returns, so the wizard is then on page 3, the
    // completion page, or still on the settings page.
    QAbstractButton *button = wizard.button(QWizard::CommitButton);
    if (!button->isEnabled())
        return false;
    button->click();
    return wizard.currentId() == 3;
}

// The FinalString field reads the completion label's text; before any commit it holds the label's
// preset, "Database Setup is Complete.", which tests compare after a failed commit.
QString outcome(const setupassistant &wizard)
{
    return wizard.field(u"FinalString"_s).toString();
}

// Closes the next message box as soon as it shows, remembering what it said.
class MessageBoxCatcher : public QObject
{
public:
    // Polls every 10 ms because the wizard's box runs its own event loop in exec(): the timer
    // fires inside that loop, records the box and clicks Ok, which lets exec return. It must exist
    // before commit is called; after the first box it stops, so a later one stays open.
    MessageBoxCatcher()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer.stop();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            textFormat = box->textFormat();
            buttons = box->standardButtons();
            parentName = box->parentWidget() ? box->parentWidget()->objectName() : QString();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start(10);
    }

    QTimer timer;
    QString title;
    QString text;
    QString parentName;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
};

// What the fixed statements leave, as each server's catalogs describe it.
QStringList applicationSchema(const Server &server)
{
    if (server.isMySql()) {
        // SERIAL is BIGINT UNSIGNED NOT NULL AUTO_INCREMENT there, and BOOL is TINYINT(1).
        return {
            u"groups.id bigint(20) unsigned NOT NULL auto_increment PRIMARY KEY"_s,
            u"groups.name varchar(128)"_s,
            u"punches.punchid bigint(20) unsigned NOT NULL auto_increment PRIMARY KEY"_s,
            u"punches.punchuser int(11)"_s,
            u"punches.punchtype varchar(8)"_s,
            u"punches.punchtimestamp timestamp"_s,
            u"punches.notes text"_s,
            u"punches.location varchar(128)"_s,
            u"system.id bigint(20) unsigned NOT NULL auto_increment PRIMARY KEY"_s,
            u"system.itemkey varchar(128)"_s,
            u"system.value varchar(256)"_s,
            u"system.data text"_s,
            u"users.id bigint(20) unsigned NOT NULL auto_increment PRIMARY KEY"_s,
            u"users.username varchar(256)"_s,
            u"users.password varchar(128)"_s,
            u"users.salary decimal(5,2)"_s,
            u"users.hours int(11)"_s,
            u"users.admin tinyint(1)"_s,
            u"users.groupid int(11) NOT NULL DEFAULT 0"_s,
        };
    }
    // A PostgreSQL SERIAL column is an integer whose default takes the next value of a sequence
    // named after the table and column.
    return {
        u"groups.id integer NOT NULL DEFAULT nextval('groups_id_seq'::regclass) PRIMARY KEY"_s,
        u"groups.name character varying(128)"_s,
        u"punches.punchid integer NOT NULL DEFAULT nextval('punches_punchid_seq'::regclass) PRIMARY KEY"_s,
        u"punches.punchuser integer"_s,
        u"punches.punchtype character varying(8)"_s,
        u"punches.punchtimestamp timestamp without time zone"_s,
        u"punches.notes text"_s,
        u"punches.location character varying(128)"_s,
        u"system.id integer NOT NULL DEFAULT nextval('system_id_seq'::regclass) PRIMARY KEY"_s,
        u"system.itemkey character varying(128)"_s,
        u"system.value character varying(256)"_s,
        u"system.data text"_s,
        u"users.id integer NOT NULL DEFAULT nextval('users_id_seq'::regclass) PRIMARY KEY"_s,
        u"users.username character varying(256)"_s,
        u"users.password character varying(128)"_s,
        u"users.salary numeric(5,2)"_s,
        u"users.hours integer"_s,
        u"users.admin boolean"_s,
        u"users.groupid integer NOT NULL DEFAULT 0"_s,
    };
}

// The name that the client library or the server would use in place of the typed one: what
// stands before a NUL; on PostgreSQL no more than 63 bytes of whole characters; on MySQL a
// login without its trailing blanks.
QString keptName(const Server &server, QString name, bool isLogin)
{
    // Example: "ab", a NUL and "cd" keep "ab". Each chop takes one UTF-16 unit, a whole character
    // for the ü and ä the tests use, until the UTF-8 form is at most 63 bytes; a MySQL database
    // name keeps its blanks, only a login loses them.
    name = name.section(QChar(0), 0, 0);
    while (!server.isMySql() && name.toUtf8().size() > 63)
        name.chop(1);
    while (server.isMySql() && isLogin && name.endsWith(u' '))
        name.chop(1);
    return name;
}

} // namespace

class tst_provisioning : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void fullSuccess_data();
    void fullSuccess();
    void successWithoutLoginShowsPlaceholder_data() { addServerRows(); }
    void successWithoutLoginShowsPlaceholder();
    void databaseNameIsTakenAsTyped_data();
    void databaseNameIsTakenAsTyped();
    void wrongAdminPasswordStaysOnSettings_data() { addServerRows(); }
    void wrongAdminPasswordStaysOnSettings();
    void existingDatabaseReportsCreationFailure_data() { addServerRows(); }
    void existingDatabaseReportsCreationFailure();
    void missingDatabaseReportsReopenFailure_data() { addServerRows(); }
    void missingDatabaseReportsReopenFailure();
    void existingDatabaseIsUsedWhenCreationCleared_data() { addServerRows(); }
    void existingDatabaseIsUsedWhenCreationCleared();
    void existingTableEndsSequence_data();
    void existingTableEndsSequence();
    void existingLoginReportsAndGrantsNothing_data() { addServerRows(); }
    void existingLoginReportsAndGrantsNothing();
    void passwordWithNulIsRefused_data() { addServerRows(); }
    void passwordWithNulIsRefused();
    void nulInConnectionValueOpensNothing_data();
    void nulInConnectionValueOpensNothing();
    void connectionErrorShowsAsPlainText_data() { addServerRows(); }
    void connectionErrorShowsAsPlainText();
    void nameNotKeptAsTypedIsRefused_data();
    void nameNotKeptAsTypedIsRefused();
    void refusedDefaultGroupIsReported_data() { addServerRows(); }
    void refusedDefaultGroupIsReported();
    void refusedGrantIsReported_data() { addServerRows(); }
    void refusedGrantIsReported();
    void leftoverLocalAccountEndsLoginStep_data() { addServerRows(true); }
    void leftoverLocalAccountEndsLoginStep();
    void reportShowsAsPlainText_data() { addServerRows(); }
    void reportShowsAsPlainText();
    void hostileValuesReachServerUnchanged_data();
    void hostileValuesReachServerUnchanged();
    void passwordSurvivesNoBackslashEscapes();
    void grantCoversTypedDatabaseOnly();
    void longDatabaseNameIsNotGrantedAsPattern_data();
    void longDatabaseNameIsNotGrantedAsPattern();
    void serverLogNeverHoldsTypedPassword();
    void inputDuringCommitIsDropped_data();
    void inputDuringCommitIsDropped();
    void quickSecondPressIsDropped_data();
    void quickSecondPressIsDropped();
};

// Runs after every row of every test. The wizard's connection must not carry over, since the next
// commit registers it again under the same name; and no top-level widget may remain, which a
// message box left open would break.
void tst_provisioning::cleanup()
{
    Scratch::closeDefaultConnection();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The numbering column is the SET GLOBAL text for the row; empty leaves the server's numbering
// alone.
void tst_provisioning::fullSuccess_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("numbering"); // the server's automatic numbering, where it is not the usual

    for (const QString &serverType : serverTypes)
        QTest::newRow(qPrintable(serverType)) << serverType << QString();
    // A cluster node or a multi-primary server: automatic values 2, 5, 8 and so on.
    QTest::newRow("MySQL numbering from 2 by 3")
        << u"MySQL"_s << u"auto_increment_increment = 3, auto_increment_offset = 2"_s;
}

void tst_provisioning::fullSuccess()
{
    QFETCH(QString, serverType);
    QFETCH(QString, numbering);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    // The global values are read first and restored at the end through runLater. The wizard's
    // connection opens only after the change, so its session starts with the new numbering.
    if (!numbering.isEmpty()) {
        const QVariantList usual = scratch.column(u"SELECT @@GLOBAL.auto_increment_increment"_s)
            + scratch.column(u"SELECT @@GLOBAL.auto_increment_offset"_s);
        QCOMPARE(usual.size(), 2);
        scratch.runLater(u"SET GLOBAL auto_increment_increment = %1, auto_increment_offset = %2"_s.arg(
            usual[0].toString(), usual[1].toString()));
        QVERIFY(scratch.run(u"SET GLOBAL "_s + numbering));
    }
    // A fresh database and login, with a password holding a blank and a hyphen.
    const Settings settings {scratch.database(), true, scratch.login(), u"Punch-In 1"_s};

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, settings);
    // Fails the test on the warning Qt gives when a connection is removed while a handle to it
    // still exists.
    QTest::failOnWarning(QRegularExpression(u"still in use"_s));
    QVERIFY(commit(wizard));

    QCOMPARE(outcome(wizard), summary(settings.database, settings.login));
    QVERIFY(!outcome(wizard).contains(scratch.server.password));
    // After a full success the wizard has unregistered its default connection.
    QVERIFY(!QSqlDatabase::contains(defaultConnection));

    QVERIFY(scratch.databaseExists(settings.database));
    QCOMPARE(scratch.schema(settings.database), applicationSchema(scratch.server));
    // The group that users.groupid defaults to.
    QCOMPARE(scratch.column(u"SELECT id FROM groups"_s, {}, settings.database), QVariantList {0});
    QCOMPARE(scratch.column(u"SELECT name FROM groups"_s, {}, settings.database), QVariantList {u"No Group"_s});
    // On MySQL the login is made for any host and for localhost, listed sorted; PostgreSQL has one
    // role of that name.
    const QStringList accounts =
        scratch.server.isMySql() ? QStringList {u"%"_s, u"localhost"_s} : QStringList {settings.login};
    QCOMPARE(scratch.loginAccounts(settings.login), accounts);
    QCOMPARE(logInAndAddRows(scratch.server, settings.login, settings.loginPassword, settings.database), QString());
    if (!scratch.server.isMySql())
        return;
    // A login over 127.0.0.1 reaches only the loopback-bound account: check the any-host one as well.
    QCOMPARE(scratch.column(u"SELECT CONVERT(Host USING utf8mb4) FROM mysql.user "
                            "WHERE User = ? AND authentication_string = PASSWORD(?) ORDER BY Host"_s,
                            {settings.login, settings.loginPassword}),
             QVariantList({u"%"_s, u"localhost"_s}));
    // SHOW GRANTS writes the database as the grant pattern with '_' escaped, so vtk3z_1_db reads
    // vtk3z\_1\_db there.
    const QString escapedDatabase = QString(settings.database).replace(u'_', "\\_"_L1);
    for (const QString &host : accounts) {
        const QString account = quoted(settings.login, scratch.server) + u'@' + quoted(host, scratch.server);
        const QVariantList grants = scratch.column(u"SHOW GRANTS FOR "_s + account);
        const QString grant = u"GRANT ALL PRIVILEGES ON `"_s + escapedDatabase + u"`.* TO "_s + account;
        QVERIFY2(grants.contains(grant), qPrintable(grant));
    }
}

// The login password is typed but no login, so the login step is left out and the summary names
// the placeholder.
void tst_provisioning::successWithoutLoginShowsPlaceholder()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, {}, u"ignored"_s});
    QVERIFY(commit(wizard));

    QCOMPARE(outcome(wizard), summary(database, u"<previously defined user>"_s));
    QCOMPARE(scratch.schema(database), applicationSchema(scratch.server));
}

void tst_provisioning::databaseNameIsTakenAsTyped_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("refused");

    // Only an empty name falls back; blanks are a name, which MySQL refuses and PostgreSQL keeps.
    for (const QString &serverType : serverTypes) {
        const QByteArray type = serverType.toLatin1();
        QTest::newRow(type + " empty") << serverType << QString() << u"corvell"_s << false;
        QTest::newRow(type + " blank") << serverType << u" "_s << u" "_s << (serverType == "MySQL"_L1);
    }
}

// used is the database the wizard is expected to end up with, and for an empty name that is the
// fallback name from the row, which must not exist before the test.
void tst_provisioning::databaseNameIsTakenAsTyped()
{
    QFETCH(QString, serverType);
    QFETCH(QString, typed);
    QFETCH(QString, used);
    QFETCH(bool, refused);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    // On a server in use this may be the application's data: leave one that is there already.
    QVERIFY2(!scratch.databaseExists(used),
             qPrintable(u"a database named '%1' exists on this server already; this test leaves it alone: drop it "
                        "by hand or point the test at another server"_s.arg(used)));
    // Dropped at the end though not made through the fixture, since the wizard may create it.
    scratch.dropAtEnd(used);

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {typed, true, {}, {}});
    QVERIFY(commit(wizard));

    // MySQL refuses a database named with a blank alone, so the creation report shows and nothing
    // is made.
    if (refused) {
        QVERIFY2(outcome(wizard).startsWith(createDatabaseFailed + errorReturned), qPrintable(outcome(wizard)));
        QVERIFY(!scratch.databaseExists(used));
        return;
    }
    QCOMPARE(outcome(wizard), summary(used, u"<previously defined user>"_s));
    QCOMPARE(scratch.schema(used), applicationSchema(scratch.server));
}

void tst_provisioning::wrongAdminPasswordStaysOnSettings()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();

    setupassistant wizard;
    // The admin password is wrong, so the connection itself fails and a message box shows in place
    // of the completion page.
    fillSettings(wizard, scratch.server, scratch.server.password + u"-wrong"_s, {database, true, {}, {}});
    {
        // Made before commit so its timer runs inside the box's exec; the checks sit in this block
        // while the failed connection is still registered and its error readable.
        MessageBoxCatcher box;
        QVERIFY(!commit(wizard));
        QCOMPARE(box.title, u"Assistant"_s);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The box's parent is the settings page, the object named infoPage in the generated form.
        QCOMPARE(box.parentName, u"infoPage"_s);
        const QSqlDatabase failed = QSqlDatabase::database(defaultConnection, false);
        QCOMPARE(box.text, u"Unable to open database connection! "_s + failed.lastError().text());
        QVERIFY(failed.lastError().isValid());
        QVERIFY(!failed.isOpen());
    }
    // A failed connection leaves the wizard on the settings page with the completion text
    // untouched and no database made.
    QCOMPARE(wizard.currentId(), 1);
    QCOMPARE(outcome(wizard), u"Database Setup is Complete."_s);
    QVERIFY(!scratch.databaseExists(database));

    // The next commit replaces the failed registration of the default connection.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"duplicate connection name"_s));
    // Only the password changes: the other fields keep what fillSettings typed, since a failed
    // commit stays on the page.
    wizard.findChild<QLineEdit *>(u"leAdminPassword"_s)->setText(scratch.server.password);
    QVERIFY(commit(wizard));
    QCOMPARE(outcome(wizard), summary(database, u"<previously defined user>"_s));
}

void tst_provisioning::connectionErrorShowsAsPlainText()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    // The server's error quotes the typed login, which would read as markup.
    Server typed = scratch.server;
    typed.admin = u"adm<b>x</b>in"_s;

    setupassistant wizard;
    fillSettings(wizard, typed, typed.password, {scratch.database(), true, {}, {}});
    MessageBoxCatcher box;
    QVERIFY(!commit(wizard));
    // mightBeRichText shows that the label would take this text as markup by guessing, so only the
    // PlainText format keeps it literal.
    QVERIFY2(box.text.contains(typed.admin), qPrintable(box.text));
    QVERIFY(Qt::mightBeRichText(box.text));
    QCOMPARE(box.textFormat, Qt::PlainText);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void tst_provisioning::existingDatabaseReportsCreationFailure()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();
    // The database is made first, so the wizard's CREATE DATABASE fails.
    QVERIFY(scratch.createDatabase(database));

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, {}, {}});
    QVERIFY(commit(wizard));

    QVERIFY2(outcome(wizard).startsWith(createDatabaseFailed + errorReturned), qPrintable(outcome(wizard)));
    // The server's own error follows the separator.
    QVERIFY(outcome(wizard).size() > createDatabaseFailed.size() + errorReturned.size());
    // No reopening was tried: the connection is still open where it first connected.
    const QSqlDatabase connection = QSqlDatabase::database(defaultConnection, false);
    QVERIFY(connection.isOpen());
    QCOMPARE(connection.databaseName(), scratch.server.isMySql() ? QString() : u"postgres"_s);
    QCOMPARE(scratch.tables(database), QStringList());
}

void tst_provisioning::missingDatabaseReportsReopenFailure()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();

    setupassistant wizard;
    // With creation cleared the wizard opens the typed database at once, which does not exist, so
    // the outcome ends with exactly the connection's last error.
    fillSettings(wizard, scratch.server, scratch.server.password, {database, false, {}, {}});
    QVERIFY(commit(wizard));

    const QSqlDatabase connection = QSqlDatabase::database(defaultConnection, false);
    // The reopen failed, so the default connection is registered but closed.
    QVERIFY(!connection.isOpen());
    QVERIFY(connection.lastError().isValid());
    QCOMPARE(outcome(wizard), reopenFailed + errorReturned + connection.lastError().text());
    QVERIFY(!scratch.databaseExists(database));
}

void tst_provisioning::existingDatabaseIsUsedWhenCreationCleared()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();
    QVERIFY(scratch.createDatabase(database));

    setupassistant wizard;
    // Creation cleared on a database that is there: the wizard opens it and makes the tables in
    // it.
    fillSettings(wizard, scratch.server, scratch.server.password, {database, false, {}, {}});
    QVERIFY(commit(wizard));

    QCOMPARE(outcome(wizard), summary(database, u"<previously defined user>"_s));
    QCOMPARE(scratch.schema(database), applicationSchema(scratch.server));
}

void tst_provisioning::existingTableEndsSequence_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("tablesLeft");

    // The sequence stops at the existing table; those made before it stay.
    const struct
    {
        QString table;
        QString message;
        QStringList tablesLeft;
    } rows[] = {
        {u"punches"_s, createPunchesFailed, {u"punches"_s}},
        {u"system"_s, createSystemFailed, {u"punches"_s, u"system"_s}},
        {u"groups"_s, createGroupsFailed, {u"groups"_s, u"punches"_s, u"system"_s}},
        {u"users"_s, createUsersFailed, {u"groups"_s, u"punches"_s, u"system"_s, u"users"_s}},
    };
    for (const QString &serverType : serverTypes) {
        for (const auto &row : rows)
            QTest::addRow("%s %s", qPrintable(serverType), qPrintable(row.table))
                << serverType << row.table << row.message << row.tablesLeft;
    }
}

void tst_provisioning::existingTableEndsSequence()
{
    QFETCH(QString, serverType);
    QFETCH(QString, existing);
    QFETCH(QString, message);
    QFETCH(QStringList, tablesLeft);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();
    const QString login = scratch.login();
    QVERIFY(scratch.createDatabase(database));
    // A table of the application's name with a column of its own; the wizard must leave it and its
    // row as they are.
    QVERIFY(scratch.run(u"CREATE TABLE "_s + existing + u" (note TEXT)"_s, database));
    QVERIFY(scratch.run(u"INSERT INTO "_s + existing + u" VALUES ('kept')"_s, database));

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, false, login, u"pw"_s});
    QVERIFY(commit(wizard));

    QVERIFY2(outcome(wizard).startsWith(message + errorReturned), qPrintable(outcome(wizard)));
    QVERIFY(outcome(wizard).size() > message.size() + errorReturned.size());
    QCOMPARE(scratch.tables(database), tablesLeft);
    QCOMPARE(scratch.column(u"SELECT note FROM "_s + existing, {}, database), QVariantList {u"kept"_s});
    // The login step comes after the tables, so with the sequence stopped no login was made.
    QCOMPARE(scratch.loginAccounts(login), QStringList());
    QVERIFY(QSqlDatabase::database(defaultConnection, false).isOpen());
}

void tst_provisioning::existingLoginReportsAndGrantsNothing()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();
    const QString login = scratch.login();
    // A backslash and a quote, which the fixture's literal must escape for this session, so the
    // login gets exactly this password.
    const QString earlier = u"ear\\li'er"_s;
    QVERIFY(scratch.createLogin(login, earlier));

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, login, u"later"_s});
    QVERIFY(commit(wizard));

    const QString expected = createLoginFailed + database + u'\'' + errorReturned;
    QVERIFY2(outcome(wizard).startsWith(expected), qPrintable(outcome(wizard)));
    // The password typed for the login never shows in the report.
    QVERIFY(!outcome(wizard).contains(u"later"_s));
    QCOMPARE(scratch.schema(database), applicationSchema(scratch.server));
    // The login keeps its own password, and gets in with it to find no rights on the new database.
    const QString refused = logInAndAddRows(scratch.server, login, earlier, database);
    // Each server words its refusal differently, hence one text searched for per server.
    QVERIFY2(refused.contains(scratch.server.isMySql() ? u"to database"_s : u"permission denied"_s),
             qPrintable(refused));
}

void tst_provisioning::passwordWithNulIsRefused()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();
    const QString login = scratch.login();
    // QString keeps the NUL, and the field reads back whole, so the wizard receives the full
    // password and must refuse it rather than send a cut one.
    const QString password = u"before"_s + QChar(0) + u"after"_s;

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, login, password});
    QCOMPARE(wizard.field(u"CorvellPass"_s).toString(), password);
    QVERIFY(commit(wizard));

    const QString expected = createLoginFailed + database + u'\'' + errorReturned;
    QVERIFY2(outcome(wizard).startsWith(expected), qPrintable(outcome(wizard)));
    QVERIFY2(outcome(wizard).contains(u"NUL"_s), qPrintable(outcome(wizard)));
    // The part before the NUL does not show in the report either.
    QVERIFY(!outcome(wizard).contains(u"before"_s));
    // The tables are made before the login step, so the schema is whole though no login exists.
    QCOMPARE(scratch.loginAccounts(login), QStringList());
    QCOMPARE(scratch.schema(database), applicationSchema(scratch.server));
}

void tst_provisioning::nulInConnectionValueOpensNothing_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("lineEdit");

    // One row per server and per field that takes part in connecting: the address, the admin login
    // and the admin password.
    for (const QString &serverType : serverTypes) {
        for (const char *lineEdit : {"leDatabaseServer", "leAdminUser", "leAdminPassword"})
            QTest::addRow("%s %s", qPrintable(serverType), lineEdit) << serverType << QString::fromLatin1(lineEdit);
    }
}

void tst_provisioning::nulInConnectionValueOpensNothing()
{
    QFETCH(QString, serverType);
    QFETCH(QString, lineEdit);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, {}, {}});
    // What stands before the NUL is right, so a client library that cut the value there would connect.
    auto *edit = wizard.findChild<QLineEdit *>(lineEdit);
    QVERIFY(edit);
    const QString pasted = edit->text() + QChar(0) + u"evil.example"_s;
    paste(edit, pasted);
    // The line edit keeps the pasted NUL, which the test needs before committing.
    QCOMPARE(edit->text(), pasted);
    {
        MessageBoxCatcher box;
        QVERIFY(!commit(wizard));
        QVERIFY2(box.text.startsWith(u"Unable to open database connection! "_s), qPrintable(box.text));
        QVERIFY2(box.text.contains(u"NUL"_s), qPrintable(box.text));
        QVERIFY(!box.text.contains(u"evil"_s));
    }
    QCOMPARE(wizard.currentId(), 1);
    QCOMPARE(outcome(wizard), u"Database Setup is Complete."_s);
    // The connection is registered but never opened, and nothing was made on the server.
    QVERIFY(!QSqlDatabase::database(defaultConnection, false).isOpen());
    QVERIFY(!scratch.databaseExists(database));
}

void tst_provisioning::nameNotKeptAsTypedIsRefused_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("lineEdit");
    QTest::addColumn<bool>("createDatabase");
    QTest::addColumn<QString>("typed"); // '@' stands for a fresh name
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("why");

    // Becomes the fresh name, a NUL and one more letter.
    const QString nul = u"@"_s + QChar(0) + u"x"_s;
    const QString database = u"leDBName"_s;
    const QString login = u"leCorvellUser"_s;
    for (const QString &serverType : serverTypes) {
        // clang-format off
        QTest::addRow("%s NUL, database created", qPrintable(serverType))
            << serverType << database << true  << nul << createDatabaseFailed << u"NUL"_s;
        QTest::addRow("%s NUL, database existing", qPrintable(serverType))
            << serverType << database << false << nul << reopenFailed         << u"NUL"_s;
        QTest::addRow("%s NUL, login", qPrintable(serverType))
            << serverType << login    << true  << nul << createLoginFailed    << u"NUL"_s;
        // clang-format on
    }
    // MySQL drops a user name's trailing blanks, and the blank-only name becomes the anonymous
    // account. PostgreSQL keeps 63 bytes of a name, cut at a character, and the handshake of a
    // login cuts it at 63 bytes, through a character.
    // clang-format off
    QTest::newRow("MySQL blank-only login")
        << u"MySQL"_s      << login    << true  << u" "_s                       << createLoginFailed    << u"blank"_s;
    QTest::newRow("MySQL login ending in a blank")
        << u"MySQL"_s      << login    << true  << u"@ "_s                      << createLoginFailed    << u"blank"_s;
    QTest::newRow("PostgreSQL long login")
        << u"PostgreSQL"_s << login    << true  << u"@"_s + QString(32, u'ü') << createLoginFailed    << u"63 bytes"_s;
    QTest::newRow("PostgreSQL long database, created")
        << u"PostgreSQL"_s << database << true  << u"@"_s + QString(32, u'ä') << createDatabaseFailed << u"63 bytes"_s;
    QTest::newRow("PostgreSQL long database, existing")
        << u"PostgreSQL"_s << database << false << u"@"_s + QString(63, u'x') << reopenFailed         << u"63 bytes"_s;
    // clang-format on
}

void tst_provisioning::nameNotKeptAsTypedIsRefused()
{
    QFETCH(QString, serverType);
    QFETCH(QString, lineEdit);
    QFETCH(bool, createDatabase);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, why);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const bool isLogin = lineEdit == "leCorvellUser"_L1;
    QString database = scratch.database();
    QString login = scratch.login();
    QString &name = isLogin ? login : database;
    // name aliases the database or the login chosen above, so the settings typed below carry it.
    // Example: typed "@ " with login vtk3z_4_login gives "vtk3z_4_login ".
    name = QString(typed).replace(u'@', name);
    const QString kept = keptName(scratch.server, name, isLogin);
    // Dropped before and after, in case a run made them; a name with a NUL cannot be sent.
    for (const QString &made : {name, kept}) {
        if (!made.contains(QChar(0)))
            isLogin ? scratch.loginNamed(made) : scratch.databaseNamed(made);
    }
    // With creation cleared, the database that would be used in place of the typed one exists.
    if (!isLogin && !createDatabase)
        QVERIFY(scratch.createDatabase(kept));

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, createDatabase, login, u"pw"_s});
    // Pasted, the way a NUL gets into a line edit.
    auto *edit = wizard.findChild<QLineEdit *>(lineEdit);
    QVERIFY(edit);
    paste(edit, name);
    QCOMPARE(edit->text(), name);
    QVERIFY(commit(wizard));

    // Only the login report ends with the database name and a closing quote.
    const QString expected = message + (isLogin ? database + u'\'' : QString()) + errorReturned;
    QVERIFY2(outcome(wizard).startsWith(expected), qPrintable(outcome(wizard)));
    QVERIFY2(outcome(wizard).contains(why), qPrintable(outcome(wizard)));
    // No login under the typed name, nor under the one it would have become.
    QCOMPARE(scratch.loginAccounts(login), QStringList());
    if (isLogin) {
        QCOMPARE(scratch.loginAccounts(kept), QStringList());
        // Any user name would log in as the anonymous account.
        if (scratch.server.isMySql())
            QCOMPARE(scratch.loginAccounts(QString()), QStringList());
        // The tables are made before the login step, so they are all there.
        QCOMPARE(scratch.schema(database), applicationSchema(scratch.server));
    } else if (createDatabase) {
        QVERIFY(!scratch.databaseExists(name));
        QVERIFY(!scratch.databaseExists(kept));
    } else {
        // The database that would have been used in place of the typed one is left without tables.
        QCOMPARE(scratch.tables(kept), QStringList());
    }
}

void tst_provisioning::refusedDefaultGroupIsReported()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();
    QVERIFY(scratch.createDatabase(database));
    // An admin that may create tables in the database, read and update them, but not insert.
    std::optional<Server> admin = scratch.server;
    if (scratch.server.isMySql()) {
        admin = scratch.limitedAdmin({u"CREATE, SELECT, UPDATE ON "_s + quoted(database, scratch.server) + u".*"_s});
        QVERIFY(admin);
    } else {
        QVERIFY(scratch.run(u"ALTER DEFAULT PRIVILEGES REVOKE INSERT ON TABLES FROM CURRENT_USER"_s, database));
    }

    setupassistant wizard;
    fillSettings(wizard, *admin, admin->password, {database, false, {}, {}});
    QVERIFY(commit(wizard));

    QVERIFY2(outcome(wizard).startsWith(defaultGroupFailed + errorReturned), qPrintable(outcome(wizard)));
    QVERIFY2(outcome(wizard).contains(u"denied"_s), qPrintable(outcome(wizard)));
    // groups exists but users does not: the default group's insert comes between the two.
    QCOMPARE(scratch.tables(database), QStringList({u"groups"_s, u"punches"_s, u"system"_s}));
    QCOMPARE(scratch.column(u"SELECT id FROM groups"_s, {}, database), QVariantList());
}

void tst_provisioning::refusedGrantIsReported()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();
    const QString login = scratch.login();
    QVERIFY(scratch.createDatabase(database));
    std::optional<Server> admin = scratch.server;
    if (scratch.server.isMySql()) {
        // An admin that may create logins and tables but not pass its rights on.
        admin = scratch.limitedAdmin(
            {u"CREATE USER ON *.*"_s, u"ALL PRIVILEGES ON "_s + quoted(database, scratch.server) + u".*"_s});
        QVERIFY(admin);
    } else {
        // A table of another role under the name the grant gives for the users' sequence: the
        // SERIAL then takes another name, and the admin may grant nothing on that table.
        const QString owner = quoted(scratch.login(u"owner"_s), scratch.server);
        QVERIFY(scratch.run(u"CREATE ROLE "_s + owner));
        for (const QString &sql :
             {u"CREATE TABLE users_id_seq (note TEXT)"_s, u"GRANT "_s + owner + u" TO CURRENT_USER"_s,
              u"GRANT CREATE ON SCHEMA public TO "_s + owner, u"ALTER TABLE users_id_seq OWNER TO "_s + owner,
              u"REVOKE "_s + owner + u" FROM CURRENT_USER"_s})
            QVERIFY(scratch.run(sql, database));
    }

    setupassistant wizard;
    // Creation is cleared, so the wizard uses the prepared database, where the grant step is the
    // one refused.
    fillSettings(wizard, *admin, admin->password, {database, false, login, u"pw"_s});
    QVERIFY(commit(wizard));

    const QString expected = grantFailed + database + u'\'' + errorReturned;
    QVERIFY2(outcome(wizard).startsWith(expected), qPrintable(outcome(wizard)));
    QVERIFY2(outcome(wizard).contains(u"denied"_s), qPrintable(outcome(wizard)));
    // Nothing is undone, and on MySQL the loopback-bound account is not made after the refusal.
    const QStringList accounts = scratch.server.isMySql() ? QStringList {u"%"_s} : QStringList {login};
    QCOMPARE(scratch.loginAccounts(login), accounts);
}

void tst_provisioning::leftoverLocalAccountEndsLoginStep()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();
    const QString login = scratch.login();
    // What DROP USER name leaves of an earlier run: the loopback-bound account, with its old password.
    QVERIFY(scratch.createLogin(login, u"earlier"_s, u"localhost"_s));

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, login, u"later"_s});
    QVERIFY(commit(wizard));

    const QString expected = createLoginFailed + database + u'\'' + errorReturned;
    QVERIFY2(outcome(wizard).startsWith(expected), qPrintable(outcome(wizard)));
    QVERIFY(outcome(wizard).size() > expected.size());
    QVERIFY(!outcome(wizard).contains(u"later"_s));
    // The wizard made the any-host account before the loopback-bound one was refused; both are
    // there.
    QCOMPARE(scratch.loginAccounts(login), QStringList({u"%"_s, u"localhost"_s}));
    // No grant went to the old account after its creation was refused.
    QCOMPARE(scratch.column(u"SELECT CONVERT(Host USING utf8mb4) FROM mysql.db WHERE User = ?"_s, {login}),
             QVariantList {u"%"_s});
}

void tst_provisioning::reportShowsAsPlainText()
{
    QFETCH(QString, serverType);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    // The create-login report puts the name on its first line, where a label guesses the format.
    const QString database = scratch.database(u"shop<b>2"_s);
    const QString login = scratch.login();
    QVERIFY(scratch.createLogin(login, u"earlier"_s));

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, login, u"later"_s});
    QVERIFY(commit(wizard));
    QVERIFY2(outcome(wizard).startsWith(createLoginFailed + database + u'\''), qPrintable(outcome(wizard)));
    QVERIFY(Qt::mightBeRichText(outcome(wizard)));

    auto *label = wizard.findChild<QLabel *>(u"completeLabel"_s);
    QVERIFY(label);
    QCOMPARE(label->text(), outcome(wizard));
    // Drawn exactly like a plain-text label of the same text: markup not applied, line breaks kept.
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setWordWrap(label->wordWrap());
    plain.setAlignment(label->alignment());
    plain.setFont(label->font());
    plain.setPalette(label->palette());
    plain.setText(outcome(wizard));
    // The same size as the wizard's label, so word wrap breaks the lines at the same places and
    // the grabs match in size.
    plain.resize(label->size());
    // Both grabs converted to RGB32, so only the drawn pixels count, not the pixel format.
    QCOMPARE(label->grab().toImage().convertToFormat(QImage::Format_RGB32),
             plain.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

void tst_provisioning::hostileValuesReachServerUnchanged_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("databaseTail");
    QTest::addColumn<QString>("loginTail");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("nameBytes"); // names filled up to this many bytes, or 0

    struct Row
    {
        const char *name;
        QString databaseTail;
        QString loginTail;
        QString password;
    };
    // Each value must reach the server as typed: names quoted as identifiers, passwords as
    // literals, so quotes, backslashes, dots, blanks and statement breaks stay inside them.
    const Row rows[] = {
        {"double quote", u"a\"b"_s, u"l\"m"_s, u"it's"_s},
        {"backquote", u"a`b"_s, u"l`m"_s, u"back\\slash"_s},
        {"single quote", u"it's"_s, u"o'neil"_s, u"a\\'b\""_s},
        {"dot", u"a.b"_s, u"l.m"_s, u"dot.ted"_s},
        {"statement break", u"x;DROP TABLE punches;--"_s, u"y'; DROP USER x; --"_s, u"'; DROP DATABASE x; --"_s},
        {"blanks", u"inner blank"_s, u" inner blank"_s, u" "_s},
        {"non-ASCII", u"Zeit-äß€"_s, u"Nutzer-ü"_s, u"pässwörd-€"_s},
        {"hash-like password", u"hash"_s, u"hash"_s, u"md9a243b4363664411817a59bede9aa533c"_s},
        {"verifier-like password", u"scram"_s, u"scram"_s,
         u"SCRAM-SHA-256$4096:c2FsdA==$c3RvcmVkS2V5c3RvcmVkS2V5c3RvcmVkS2V5MDE=:c2VydmVyS2V5c2VydmVyS2V5c2VydmVyS2V5MDE="_s},
        {"empty password", u"empty"_s, u"empty"_s, QString()},
    };
    for (const QString &serverType : serverTypes) {
        for (const Row &row : rows)
            QTest::addRow("%s %s", qPrintable(serverType), row.name)
                << serverType << row.databaseTail << row.loginTail << row.password << 0;
    }
    // PostgreSQL keeps a name's trailing blanks, where MySQL drops a login's; and it keeps
    // 63 bytes of a name, so a name of exactly that many is made whole, to its last character.
    // clang-format off
    QTest::newRow("PostgreSQL trailing blanks")
        << u"PostgreSQL"_s << u"padded "_s << u"padded "_s << u"pw "_s << 0;
    QTest::newRow("PostgreSQL names of 63 bytes ending in a multibyte character")
        << u"PostgreSQL"_s << u"ä"_s       << u"ü"_s       << u"pw"_s  << 63;
    // clang-format on
}

void tst_provisioning::hostileValuesReachServerUnchanged()
{
    QFETCH(QString, serverType);
    QFETCH(QString, databaseTail);
    QFETCH(QString, loginTail);
    QFETCH(QString, password);
    QFETCH(int, nameBytes);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    QString database = uniquePrefix() + databaseTail;
    QString login = uniquePrefix() + loginTail;
    if (nameBytes > 0) {
        // Filled up before the tail's last character, which then ends the name.
        for (QString *name : {&database, &login}) {
            // Example: a prefix of 8 bytes and an ä of 2 make 10, so 53 x go in before the ä, 63
            // bytes in all.
            name->insert(name->size() - 1, QString(nameBytes - name->toUtf8().size(), u'x'));
            QCOMPARE(name->toUtf8().size(), nameBytes);
        }
    }
    // Registered for dropping before the wizard makes them.
    scratch.databaseNamed(database);
    scratch.loginNamed(login);

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, login, password});
    QVERIFY(commit(wizard));

    QCOMPARE(outcome(wizard), summary(database, login));
    QVERIFY(scratch.databaseExists(database));
    QCOMPARE(scratch.schema(database), applicationSchema(scratch.server));
    // Two accounts on MySQL, for any host and the loopback, one role on PostgreSQL.
    QCOMPARE(scratch.loginAccounts(login).size(), scratch.server.isMySql() ? 2 : 1);
    if (password.isEmpty() && !scratch.server.isMySql()) {
        // Sent as the empty literal, which the server reads as no password: the login cannot use one.
        QFile log(qEnvironmentVariable("TEST_PG_LOG"));
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
        const QString created = u"CREATE USER "_s + quoted(login, scratch.server) + u" WITH PASSWORD ''"_s;
        QVERIFY2(QString::fromUtf8(log.readAll()).contains(created), qPrintable(created));
        QCOMPARE(scratch.column(u"SELECT role_has_password(?)"_s, {login}), QVariantList {false});
        return;
    }
    // Logging in with the typed password and adding rows proves the password and the rights
    // arrived as typed.
    QCOMPARE(logInAndAddRows(scratch.server, login, password, database), QString());
}

void tst_provisioning::passwordSurvivesNoBackslashEscapes()
{
    Scratch scratch(serverOfType(u"MySQL"_s));
    REQUIRE_SERVER(scratch);
    // The global mode is kept and restored at the end through runLater. The fixture's session
    // keeps the mode it started with, so its literal still escapes for that session; the wizard
    // connects after the change and reads backslashes literally.
    const QVariantList mode = scratch.column(u"SELECT @@GLOBAL.sql_mode"_s);
    QCOMPARE(mode.size(), 1);
    QVERIFY(scratch.run(u"SET GLOBAL sql_mode = CONCAT(@@GLOBAL.sql_mode, ',NO_BACKSLASH_ESCAPES')"_s));
    scratch.runLater(u"SET GLOBAL sql_mode = "_s + scratch.literal(mode.first().toString()));
    const QString database = scratch.database();
    const QString login = scratch.login();
    // Backslashes and a quote, which read differently under the two modes.
    const QString password = u"back\\slash\\'"_s;

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, login, password});
    QVERIFY(commit(wizard));

    QCOMPARE(outcome(wizard), summary(database, login));
    QCOMPARE(logInAndAddRows(scratch.server, login, password, database), QString());
}

void tst_provisioning::grantCoversTypedDatabaseOnly()
{
    Scratch scratch(serverOfType(u"MySQL"_s));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database(u"my_app"_s);
    // The grant's '_' would match any one character, this 'X' too.
    const QString lookalike = scratch.databaseNamed(database.chopped(6) + u"myXapp"_s);
    QVERIFY(scratch.createDatabase(lookalike));
    // A punches table there, so an insert as the login would succeed if the grant reached it; the
    // refusal then can only come from missing rights.
    QVERIFY(scratch.run(u"CREATE TABLE punches (punchid INTEGER, punchuser INTEGER, punchtype TEXT)"_s, lookalike));
    const QString login = scratch.login();

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, login, u"pw"_s});
    QVERIFY(commit(wizard));

    QCOMPARE(outcome(wizard), summary(database, login));
    QCOMPARE(logInAndAddRows(scratch.server, login, u"pw"_s, database), QString());
    const QString refused = logInAndAddRows(scratch.server, login, u"pw"_s, lookalike);
    QVERIFY2(refused.contains(u"denied"_s), qPrintable(refused));
}

void tst_provisioning::longDatabaseNameIsNotGrantedAsPattern_data()
{
    QTest::addColumn<QString>("tail");

    // Each name fits the server's 64 characters as typed, but not with its '_' and '%' escaped:
    // 63 characters, two of them this row's own '_', make 65 escaped.
    const QString prefix = uniquePrefix();
    QTest::newRow("underscores") << u"__"_s + QString(61 - prefix.size(), u'x');
    // 40 '%' escape to 80 characters, past 64, though the prefix and the 40 fit as typed.
    QTest::newRow("percent signs") << QString(40, u'%');
}

void tst_provisioning::longDatabaseNameIsNotGrantedAsPattern()
{
    QFETCH(QString, tail);
    Scratch scratch(serverOfType(u"MySQL"_s));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database(tail);
    // The name as typed fits the server's limit.
    QVERIFY(database.size() <= 64);
    const QString login = scratch.login();

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, login, u"pw"_s});
    QVERIFY(commit(wizard));

    const QString expected = grantFailed + database + u'\'' + errorReturned;
    QVERIFY2(outcome(wizard).startsWith(expected), qPrintable(outcome(wizard)));
    QVERIFY2(outcome(wizard).contains(u"64 characters"_s), qPrintable(outcome(wizard)));
    // The check comes before any login is made, so no account exists and mysql.db has no row for
    // the login or the name.
    QCOMPARE(scratch.loginAccounts(login), QStringList());
    QCOMPARE(scratch.column(u"SELECT Db FROM mysql.db WHERE User = ? OR Db = ?"_s, {login, database}), QVariantList());
    // The tables are made before the grant step.
    QCOMPARE(scratch.schema(database), applicationSchema(scratch.server));
}

void tst_provisioning::serverLogNeverHoldsTypedPassword()
{
    Scratch scratch(serverOfType(u"PostgreSQL"_s));
    REQUIRE_SERVER(scratch);
    QFile log(qEnvironmentVariable("TEST_PG_LOG"));
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
    // Only what the server appends from here on is read below.
    log.seek(log.size());
    // Random parts, so a match in the log can only come from this run.
    const QString refusedPassword = u"Canary-refused-%1"_s.arg(QRandomGenerator::global()->generate());
    const QString acceptedPassword = u"Canary-accepted-%1"_s.arg(QRandomGenerator::global()->generate());

    // Refused because the login exists: PostgreSQL logs a failed statement's text.
    const QString existing = scratch.login();
    QVERIFY(scratch.createLogin(existing, u"earlier"_s));
    {
        setupassistant wizard;
        fillSettings(wizard, scratch.server, scratch.server.password,
                     {scratch.database(), true, existing, refusedPassword});
        QVERIFY(commit(wizard));
        QVERIFY(outcome(wizard).startsWith(createLoginFailed));
    }
    // The first wizard's connection goes before the second commit registers its own under the same
    // name.
    Scratch::closeDefaultConnection();
    const QString login = scratch.login();
    const QString database = scratch.database();
    {
        setupassistant wizard;
        fillSettings(wizard, scratch.server, scratch.server.password, {database, true, login, acceptedPassword});
        QVERIFY(commit(wizard));
        QCOMPARE(outcome(wizard), summary(database, login));
    }
    QCOMPARE(logInAndAddRows(scratch.server, login, acceptedPassword, database), QString());

    const QString logged = QString::fromUtf8(log.readAll());
    // Without statements in the log the absence checks below would prove nothing.
    QVERIFY2(logged.contains(u"CREATE USER"_s), "the server log does not record statements");
    QVERIFY(!logged.contains(refusedPassword));
    QVERIFY(!logged.contains(acceptedPassword));
}

namespace {

// A place on screen, as the window system reports it.
struct ScreenPoint
{
    QWindow *window;
    QPointF local;
    QPointF global;
};

ScreenPoint centreOf(const QWidget *widget)
{
    // local is in the top-level window's coordinates, as the window system interface takes it; the
    // widget must be shown for windowHandle to give a window.
    QWindow *window = widget->window()->windowHandle();
    const QPointF local = widget->mapTo(widget->window(), QPointF(widget->rect().center()));
    return {window, local, window->mapToGlobal(local)};
}

// Hands input to Qt the way the window system does: queued, for the event loop to deliver
// when it runs again. Keys go to the window that has the input focus.
struct WindowSystem
{
    using Queued = QWindowSystemInterface::AsynchronousDelivery;

    static void key(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    bool autoRepeat = false)
    {
        QWindowSystemInterface::handleKeyEvent<Queued>(nullptr, type, key, modifiers, QString(), autoRepeat);
    }

    static void press(Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        key(QEvent::KeyPress, which, modifiers);
        key(QEvent::KeyRelease, which, modifiers);
    }

    // What a key held down sends at the keyboard's repeat rate.
    static void repeat(Qt::Key which)
    {
        // Release before press, both marked as repeat, the way a held key sends between its first
        // press and its final release.
        key(QEvent::KeyRelease, which, Qt::NoModifier, true);
        key(QEvent::KeyPress, which, Qt::NoModifier, true);
    }

    static void click(const ScreenPoint &at)
    {
        // Press with the left button held, then release with none held; the fifth argument names
        // the button that changed.
        QWindowSystemInterface::handleMouseEvent<Queued>(at.window, at.local, at.global, Qt::LeftButton, Qt::LeftButton,
                                                         QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Queued>(at.window, at.local, at.global, Qt::NoButton, Qt::LeftButton,
                                                         QEvent::MouseButtonRelease);
    }
};

// Enough for a button that a shortcut pressed to show itself pressed and be clicked (100 ms), and
// for the double-click interval after a commit, in which presses still belong to its gesture.
int settleTime()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200;
}

} // namespace

void tst_provisioning::inputDuringCommitIsDropped_data()
{
    QTest::addColumn<QString>("input");

    // Each row is one kind of input that the user might give while the commit blocks.
    for (const char *input :
         {"second click on Commit", "Return", "Escape", "Alt+B", "click on Cancel", "close request", "composed text"})
        QTest::newRow(input) << QString::fromLatin1(input);
}

// Records, when it gets a posted event, whether the window showed that it was busy.
class BusyProbe : public QObject
{
public:
    // Posted after the input, so it arrives when the commit ends and drains the queue, before the
    // wait cursor goes; a User event is not input, so the guard lets it through.
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        const QCursor *cursor = QGuiApplication::overrideCursor();
        waitCursorShown = cursor && cursor->shape() == Qt::WaitCursor;
        return true;
    }

    bool waitCursorShown = false;
};

void tst_provisioning::inputDuringCommitIsDropped()
{
    QFETCH(QString, input);
    Scratch scratch(serverOfType(u"MySQL"_s));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();
    const QString login = scratch.login();

    setupassistant wizard;
    fillSettings(wizard, scratch.server, scratch.server.password, {database, true, login, u"pw"_s});
    // Keys go to the active window, so the wizard must be active before any is queued.
    QVERIFY(QTest::qWaitForWindowActive(&wizard));
    const ScreenPoint commitButton = centreOf(wizard.button(QWizard::CommitButton));
    const ScreenPoint cancelButton = centreOf(wizard.button(QWizard::CancelButton));
    QWindow *window = wizard.windowHandle();
    auto *databaseEdit = wizard.findChild<QLineEdit *>(u"leDBName"_s);
    QVERIFY(databaseEdit);
    BusyProbe probe;
    // Made in this thread, before the first input from the session's thread would make them there.
    QPointingDevice::primaryPointingDevice();
    QInputDevice::primaryKeyboard();

    // Another session holds the server's global read lock, so the commit's CREATE DATABASE
    // waits; once it does, the input comes, then the lock goes.
    QSemaphore locked;
    bool commitWaited = false;
    const Server server = scratch.server;
    // A thread with its own connection name, since a Qt SQL connection may be used only in the
    // thread that made it.
    std::unique_ptr<QThread> session(QThread::create([&] {
        const QString name = u"lock-holder"_s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(server.driver(), name);
            db.setHostName(serverAddress);
            db.setUserName(server.admin);
            db.setPassword(server.password);
            db.open();
            QSqlQuery query(db);
            // Makes the commit's CREATE DATABASE wait. locked is released even when the lock
            // failed, so the GUI thread never waits on it; the loop below is then skipped and
            // commitWaited stays false.
            const bool holding = query.exec(u"FLUSH TABLES WITH READ LOCK"_s);
            locked.release();
            // Checks every 20 ms, for up to 30 s, whether the commit's CREATE DATABASE waits;
            // commitWaited is read on the GUI thread only after wait().
            for (QDeadlineTimer deadline(30000); holding && !commitWaited && !deadline.hasExpired();
                 QThread::msleep(20)) {
                commitWaited = query.exec(u"SELECT 1 FROM information_schema.PROCESSLIST "
                                          "WHERE INFO LIKE 'CREATE DATABASE%' AND STATE LIKE 'Waiting%'"_s)
                    && query.next();
            }
            if (input == "second click on Commit"_L1) {
                WindowSystem::click(commitButton);
            } else if (input == "Return"_L1) {
                WindowSystem::press(Qt::Key_Return);
            } else if (input == "Escape"_L1) {
                WindowSystem::press(Qt::Key_Escape);
            } else if (input == "Alt+B"_L1) {
                // Back's shortcut: going back would clear the settings and the outcome with them.
                WindowSystem::press(Qt::Key_B, Qt::AltModifier);
            } else if (input == "click on Cancel"_L1) {
                WindowSystem::click(cancelButton);
            } else if (input == "close request"_L1) {
                QWindowSystemInterface::handleCloseEvent<WindowSystem::Queued>(window);
            } else {
                // A dead key and a letter, as an input method hands them on: text of its own.
                auto *composed = new QInputMethodEvent;
                composed->setCommitString(u"é"_s);
                QCoreApplication::postEvent(databaseEdit, composed);
            }
            // After the input, so it arrives after it too.
            QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
            query.exec(u"UNLOCK TABLES"_s);
        }
        QSqlDatabase::removeDatabase(name);
    }));
    session->start();
    locked.acquire();
    // Blocks until UNLOCK TABLES lets the CREATE DATABASE through; wait then joins the thread, and
    // settleTime lets the double-click interval after the commit run out.
    const bool completed = commit(wizard);
    session->wait();
    QTest::qWait(settleTime());

    QVERIFY2(commitWaited, "the commit did not wait on the global read lock");
    QVERIFY(completed);
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.currentId(), 3);
    QCOMPARE(outcome(wizard), summary(database, login));
    // The composed text never reached the line edit.
    QCOMPARE(databaseEdit->text(), database);
    QVERIFY(probe.waitCursorShown);
    // The wait cursor is gone after the commit.
    QVERIFY(!QGuiApplication::overrideCursor());
    // Input counts again once the outcome shows: Finish closes the wizard.
    QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
    QVERIFY(!wizard.isVisible());
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
}

void tst_provisioning::quickSecondPressIsDropped_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("shown"); // what the commit ends on: "summary", "report" or "box"

    // Commits that nothing holds up end before a person's hand does.
    // clang-format off
    QTest::newRow("double click on Commit")
        << u"MySQL"_s      << u"double click"_s << u"summary"_s;
    QTest::newRow("Return twice")
        << u"MySQL"_s      << u"Return twice"_s << u"summary"_s;
    QTest::newRow("Return held down")
        << u"MySQL"_s      << u"Return held"_s  << u"summary"_s;
    // The database is made first, so the commit ends on the creation report.
    QTest::newRow("Return twice, failure report")
        << u"PostgreSQL"_s << u"Return twice"_s << u"report"_s;
    // A wrong admin password, so the commit ends on the message box.
    QTest::newRow("Return twice, wrong admin password")
        << u"PostgreSQL"_s << u"Return twice"_s << u"box"_s;
    // clang-format on
}

// Runs each step on the GUI thread a given time after the step before it ran: a person's
// timing, which a commit that blocks the event loop can only hold up.
class Timeline : public QObject
{
public:
    // Each step's milliseconds count from when the step before it ran, not from start.
    void then(int milliseconds, std::function<void()> step) { steps.push_back({milliseconds, std::move(step)}); }

    void start() { runFrom(0); }

    bool isDone() const { return next == steps.size(); }

private:
    void runFrom(size_t index)
    {
        // Each step schedules the next only after it ran, so a step held up by a blocking commit
        // delays every later one by as much; PreciseTimer keeps the gaps close to those asked for.
        QTimer::singleShot(steps[index].first, Qt::PreciseTimer, this, [this, index] {
            steps[index].second();
            next = index + 1;
            if (!isDone())
                runFrom(next);
        });
    }

    std::vector<std::pair<int, std::function<void()>>> steps;
    size_t next = 0;
};

void tst_provisioning::quickSecondPressIsDropped()
{
    QFETCH(QString, serverType);
    QFETCH(QString, gesture);
    QFETCH(QString, shown);
    Scratch scratch(serverOfType(serverType));
    REQUIRE_SERVER(scratch);
    const QString database = scratch.database();
    if (shown == "report"_L1)
        QVERIFY(scratch.createDatabase(database));
    const QString adminPassword = scratch.server.password + (shown == "box"_L1 ? u"-wrong"_s : QString());

    setupassistant wizard;
    fillSettings(wizard, scratch.server, adminPassword, {database, true, {}, {}});
    QVERIFY(QTest::qWaitForWindowActive(&wizard));
    // Finish takes Commit's place.
    const ScreenPoint commitButton = centreOf(wizard.button(QWizard::CommitButton));
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();

    Timeline person;
    if (gesture == "double click"_L1) {
        person.then(0, [&] { WindowSystem::click(commitButton); });
        // 100 ms after the first click, meant to fall inside the double-click interval.
        person.then(100, [&] { WindowSystem::click(commitButton); });
    } else if (gesture == "Return twice"_L1) {
        person.then(0, [] { WindowSystem::press(Qt::Key_Return); });
        person.then(150, [] { WindowSystem::press(Qt::Key_Return); });
    } else {
        // The keyboard repeats a key held down, within the interval and long after it.
        person.then(0, [] { WindowSystem::key(QEvent::KeyPress, Qt::Key_Return); });
        // A repeat 150 ms after the press, another after the interval plus 100 ms, then the
        // release 50 ms later.
        person.then(150, [] { WindowSystem::repeat(Qt::Key_Return); });
        person.then(interval + 100, [] { WindowSystem::repeat(Qt::Key_Return); });
        person.then(50, [] { WindowSystem::key(QEvent::KeyRelease, Qt::Key_Return); });
    }
    // What showed is still there, and a deliberate press after the interval works at once.
    bool wizardShown = false;
    int page = -1;
    QString outcomeShown;
    QString boxShown;
    // Records what shows, then presses once more on purpose: on the completion page Finish takes
    // it, in the box Ok does.
    person.then(settleTime(), [&] {
        wizardShown = wizard.isVisible();
        page = wizard.currentId();
        outcomeShown = outcome(wizard);
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            boxShown = box->text();
        if (gesture == "double click"_L1)
            WindowSystem::click(commitButton);
        else
            WindowSystem::press(Qt::Key_Return);
    });
    // Never leaves a message box waiting for a press that did not work.
    bool boxLeftOpen = false;
    // Closing any modal widget still open keeps the test from waiting on it, and boxLeftOpen fails
    // the test after.
    person.then(settleTime(), [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            boxLeftOpen = true;
            box->close();
        }
    });
    person.start();
    // Up to 20 s for every step to run.
    QTRY_VERIFY_WITH_TIMEOUT(person.isDone(), 20000);

    QVERIFY(wizardShown);
    QVERIFY(!boxLeftOpen);
    // The deliberate press closed the box, and the wizard stays on the settings page.
    if (shown == "box"_L1) {
        QVERIFY2(boxShown.startsWith(u"Unable to open database connection! "_s), qPrintable(boxShown));
        QCOMPARE(page, 1);
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.currentId(), 1);
        return;
    }
    QCOMPARE(page, 3);
    if (shown == "summary"_L1)
        QCOMPARE(outcomeShown, summary(database, u"<previously defined user>"_s));
    else
        QVERIFY2(outcomeShown.startsWith(createDatabaseFailed + errorReturned), qPrintable(outcomeShown));
    // The deliberate press worked Finish, which closed the wizard as accepted.
    QVERIFY(!wizard.isVisible());
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
}

// Widgets are used, so the test runs under a QApplication.
QTEST_MAIN(tst_provisioning)
#include "tst_provisioning.moc"
