/*
 * Qt Test suite for the setupassistant wizard: it checks the page sequence, texts, form layout,
 * tab order, registered fields and when the commit button is enabled, then drives the generated
 * Ui_setupassistant directly on a plain QWizard. Every test builds its own wizard on the stack, so
 * it is destroyed when the test function returns, which is what cleanup relies on. Data-driven
 * checks pair an _data function that fills rows with a function of the same name that QFETCHes one
 * row per run. Children are looked up by object name through FIND_CHILD, and tests that need the
 * settings page reach it through goToSettings.
 */
#include "setupassistant.h"
#include "ui_setupassistant.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

// QtTest runs each private slot as a test function in declaration order; a slot named X_data
// supplies the rows for the slot X.
class tst_setupassistant : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test function, and after every row of a data-driven one.
    void cleanup();

    void pagesAreWelcomeSettingsAndCompletion();
    void windowTitleAndSize();
    void texts_data();
    void texts();
    void serverTypeOffersPostgreSqlFirst();
    void formRowsAndRoles_data();
    void formRowsAndRoles();
    void formHasTwelveRowsWithGaps();
    void tabChainSkipsCheckBox();
    void inputsEchoAndPresets_data();
    void inputsEchoAndPresets();
    void labelProperties_data();
    void labelProperties();
    void fieldsHoldPresetsAtStart_data();
    void fieldsHoldPresetsAtStart();
    void fieldNameWithAsteriskDoesNotExist();
    void serverTypeFieldFollowsSelection();
    void commitDisabledUntilMandatoryFieldsFilled_data();
    void commitDisabledUntilMandatoryFieldsFilled();
    void optionalFieldsNeverHoldCommitBack();
    void completionPageFinishesAtOnce();
    void backResetsSettingsButKeepsServerType();
    void retranslateAgainRestoresItemsAndPreset();
    void existingObjectNameIsKept();
};

// Declares `Type *var` for the child of `parent` called `name`, or fails the running test on the
// caller's line: QVERIFY2 returns only from the function it stands in. Two statements, so a loop
// body that uses it needs braces.
#define FIND_CHILD(var, Type, parent, name)                                                                            \
    auto *var = (parent).findChild<Type *>(QLatin1StringView(name));                                                   \
    QVERIFY2(var, QByteArray("no " #Type " named " + QByteArray(name)).constData())

namespace {

// Shows the wizard and moves it on to its settings page. Returns false if it did not get there,
// for the caller to QVERIFY, since a failed check in here would not stop the calling test.
[[nodiscard]] bool goToSettings(setupassistant &wizard)
{
    // Showing the wizard puts it on its start page, id 0 as pagesAreWelcomeSettingsAndCompletion
    // checks, so one next() lands on the settings page, id 1.
    wizard.show();
    wizard.next();
    return wizard.currentId() == 1;
}

bool commitEnabled(const setupassistant &wizard)
{
    // QWizard shows the commit button instead of Next on a commit page, and its enabled state
    // follows the current page's isComplete().
    return wizard.button(QWizard::CommitButton)->isEnabled();
}

} // namespace

void tst_setupassistant::cleanup()
{
    // A wizard still alive here would mean a test leaked a window; each wizard is a local and has
    // no parent, so its destructor removes it from the top-level list.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_setupassistant::pagesAreWelcomeSettingsAndCompletion()
{
    setupassistant wizard;
    // The ids jump from 1 to 3, so the settings page must name 3 as its next id explicitly, as
    // checked below.
    QCOMPARE(wizard.pageIds(), QList<int>({0, 1, 3}));
    QCOMPARE(wizard.page(0)->objectName(), u"welcomePage"_s);
    QCOMPARE(wizard.page(1)->objectName(), u"infoPage"_s);
    QCOMPARE(wizard.page(3)->objectName(), u"finalPage"_s);
    QVERIFY(wizard.page(1)->isCommitPage());
    QCOMPARE(wizard.page(1)->nextId(), 3);
    QCOMPARE(wizard.page(3)->nextId(), -1);
    // The settings page is a plain QWizardPage, so its completeness is QWizardPage's default rule:
    // complete once every mandatory field is non-empty.
    QCOMPARE(wizard.page(1)->metaObject()->className(), "QWizardPage");

    wizard.show();
    QCOMPARE(wizard.currentId(), 0);
}

void tst_setupassistant::windowTitleAndSize()
{
    setupassistant wizard;
    QCOMPARE(wizard.objectName(), u"setupassistant"_s);
    QCOMPARE(wizard.windowTitle(), u"Velmora Database Setup Assistant"_s);
    // The size is fixed before the wizard is ever shown.
    QCOMPARE(wizard.size(), QSize(598, 525));
    QCOMPARE(wizard.metaObject()->className(), "setupassistant");
    // Without a parent the wizard is a top-level window, which is what cleanup counts.
    QVERIFY(!wizard.parentWidget());
}

void tst_setupassistant::texts_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("objectName");
    // Values are read through QObject::property by name, so one test covers page titles and
    // subtitles as well as label and check-box text.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");

    QTest::newRow("welcome title")     << "welcomePage"_ba << "title"_ba    << u"Welcome"_s;
    // QString compares null and empty as equal, so a null expected value matches an empty
    // subtitle.
    QTest::newRow("welcome subtitle")  << "welcomePage"_ba << "subTitle"_ba << QString();
    QTest::newRow("welcome text")      << "label"_ba       << "text"_ba
        << u"This Assistant will guide you through the steps neccesary to set up a PostgreSQL or MySQL database "
           "for use with Velmora Std.\n\nNOTE: You do NOT need to run this assistant if using a local database "
           "file (the default). This is only for those who want to use a remote MySQL or PostgreSQL server to "
           "store their data.\n\nYou can view the structure created by this program in the sql dump file "
           "included with the program."_s;
    QTest::newRow("settings title")    << "infoPage"_ba    << "title"_ba    << u"Database Settings"_s;
    QTest::newRow("settings subtitle") << "infoPage"_ba    << "subTitle"_ba << u"Enter your database info"_s;
    QTest::newRow("database type")     << "label_2"_ba     << "text"_ba     << u"*Database Type: "_s;
    QTest::newRow("database server")   << "label_3"_ba     << "text"_ba     << u"*Database Server: "_s;
    QTest::newRow("admin note")        << "label_4"_ba     << "text"_ba
        << u"Required. User with CREATE DATABASE, CREATE TABLE and CREATE USER privileges"_s;
    QTest::newRow("admin user")        << "label_5"_ba     << "text"_ba     << u"*Admin User: "_s;
    QTest::newRow("admin password")    << "label_6"_ba     << "text"_ba     << u"*Admin  Password"_s;
    QTest::newRow("login note")        << "label_7"_ba     << "text"_ba
        << u"Optional. The user you want Velmora Std to log in as. Typically, this user would only have access "
           "to the Corvell Database. If entered here, this user will be created."_s;
    QTest::newRow("login user")        << "label_8"_ba     << "text"_ba     << u"Velmora Std User: "_s;
    QTest::newRow("login password")    << "label_9"_ba     << "text"_ba     << u"Velmora Std Password: "_s;
    QTest::newRow("database name")     << "label_10"_ba    << "text"_ba     << u"Database Name:"_s;
    QTest::newRow("create database")   << "cbCreateDB"_ba  << "text"_ba     << u"Attempt Database Creation"_s;
    QTest::newRow("complete title")    << "finalPage"_ba   << "title"_ba    << u"Complete"_s;
    QTest::newRow("complete subtitle") << "finalPage"_ba   << "subTitle"_ba << QString();
    QTest::newRow("complete text")     << "completeLabel"_ba << "text"_ba   << u"Database Setup is Complete."_s;
    // clang-format on
}

void tst_setupassistant::texts()
{
    QFETCH(QByteArray, objectName);
    QFETCH(QByteArray, property);
    QFETCH(QString, text);

    setupassistant wizard;
    // QObject is the lookup type because the rows mix pages, labels and a check box.
    FIND_CHILD(object, QObject, wizard, objectName);
    QCOMPARE(object->property(property.constData()).toString(), text);
}

void tst_setupassistant::serverTypeOffersPostgreSqlFirst()
{
    setupassistant wizard;
    FIND_CHILD(serverType, QComboBox, wizard, "cbDatabaseType");
    QCOMPARE(serverType->count(), 2);
    QCOMPARE(serverType->itemText(0), u"PostgreSQL"_s);
    QCOMPARE(serverType->itemText(1), u"MySQL"_s);
    QCOMPARE(serverType->currentIndex(), 0);
    // Expanding horizontally lets the combo box fill the form's field column.
    QCOMPARE(serverType->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(serverType->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

void tst_setupassistant::formRowsAndRoles_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("objectName");
    QTest::addColumn<int>("row");
    QTest::addColumn<QFormLayout::ItemRole>("role");

    // Rows 1 and 4 hold nothing, the check box sits alone in row 5, and label_4 and label_7 each
    // span a whole row.
    QTest::newRow("label_2")           << "label_2"_ba           << 0  << QFormLayout::LabelRole;
    QTest::newRow("cbDatabaseType")    << "cbDatabaseType"_ba    << 0  << QFormLayout::FieldRole;
    QTest::newRow("label_3")           << "label_3"_ba           << 2  << QFormLayout::LabelRole;
    QTest::newRow("leDatabaseServer")  << "leDatabaseServer"_ba  << 2  << QFormLayout::FieldRole;
    QTest::newRow("label_10")          << "label_10"_ba          << 3  << QFormLayout::LabelRole;
    QTest::newRow("leDBName")          << "leDBName"_ba          << 3  << QFormLayout::FieldRole;
    QTest::newRow("cbCreateDB")        << "cbCreateDB"_ba        << 5  << QFormLayout::LabelRole;
    QTest::newRow("label_4")           << "label_4"_ba           << 6  << QFormLayout::SpanningRole;
    QTest::newRow("label_5")           << "label_5"_ba           << 7  << QFormLayout::LabelRole;
    QTest::newRow("leAdminUser")       << "leAdminUser"_ba       << 7  << QFormLayout::FieldRole;
    QTest::newRow("label_6")           << "label_6"_ba           << 8  << QFormLayout::LabelRole;
    QTest::newRow("leAdminPassword")   << "leAdminPassword"_ba   << 8  << QFormLayout::FieldRole;
    QTest::newRow("label_7")           << "label_7"_ba           << 9  << QFormLayout::SpanningRole;
    QTest::newRow("label_8")           << "label_8"_ba           << 10 << QFormLayout::LabelRole;
    QTest::newRow("leCorvellUser")     << "leCorvellUser"_ba     << 10 << QFormLayout::FieldRole;
    QTest::newRow("label_9")           << "label_9"_ba           << 11 << QFormLayout::LabelRole;
    QTest::newRow("leCorvellPassword") << "leCorvellPassword"_ba << 11 << QFormLayout::FieldRole;
    // clang-format on
}

void tst_setupassistant::formRowsAndRoles()
{
    QFETCH(QByteArray, objectName);
    QFETCH(int, row);
    QFETCH(QFormLayout::ItemRole, role);

    setupassistant wizard;
    FIND_CHILD(form, QFormLayout, wizard, "formLayout");
    FIND_CHILD(widget, QWidget, wizard, objectName);
    // Starting at -1 keeps a widget that is not in the layout from matching any expected row.
    int actualRow = -1;
    QFormLayout::ItemRole actualRole = {};
    form->getWidgetPosition(widget, &actualRow, &actualRole);
    QCOMPARE(actualRow, row);
    QCOMPARE(actualRole, role);
}

void tst_setupassistant::formHasTwelveRowsWithGaps()
{
    setupassistant wizard;
    FIND_CHILD(form, QFormLayout, wizard, "formLayout");
    // Rows run from 0 to 11; the 17 items are exactly the 17 widgets listed in
    // formRowsAndRoles_data.
    QCOMPARE(form->rowCount(), 12);
    QCOMPARE(form->count(), 17);
    // These are the two blank rows from the layout table; row 5 is checked separately because its
    // label cell holds the check box.
    for (int row : {1, 4}) {
        QVERIFY(!form->itemAt(row, QFormLayout::LabelRole));
        QVERIFY(!form->itemAt(row, QFormLayout::FieldRole));
    }
    QVERIFY(!form->itemAt(5, QFormLayout::FieldRole));
}

void tst_setupassistant::tabChainSkipsCheckBox()
{
    setupassistant wizard;
    QStringList chain;
    FIND_CHILD(widget, QWidget, wizard, "cbDatabaseType");
    // Walks the focus chain from the combo box, keeping only widgets that take Tab focus, so the
    // labels drop out; the loop stops at the first widget not parented directly by the settings
    // page, which needs the page's widgets to sit together in the chain.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget->parentWidget() == wizard.page(1));

    // The check box comes last here, after leCorvellPassword, although in the form it sits at row
    // 5 between the database name and the admin user.
    QCOMPARE(chain,
             QStringList({u"cbDatabaseType"_s, u"leDatabaseServer"_s, u"leDBName"_s, u"leAdminUser"_s,
                          u"leAdminPassword"_s, u"leCorvellUser"_s, u"leCorvellPassword"_s, u"cbCreateDB"_s}));
}

void tst_setupassistant::inputsEchoAndPresets_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("objectName");
    // No validator or input mask is set on any edit, so any text is accepted, down to the single
    // blank typed in commitDisabledUntilMandatoryFieldsFilled.
    QTest::addColumn<QLineEdit::EchoMode>("echoMode");
    QTest::addColumn<QString>("text");

    QTest::newRow("server")         << "leDatabaseServer"_ba  << QLineEdit::Normal   << QString();
    // Only the database name has preset text; it is the same value fieldsHoldPresetsAtStart reads
    // through the DBName field.
    QTest::newRow("database name")  << "leDBName"_ba          << QLineEdit::Normal   << u"corvell"_s;
    QTest::newRow("admin user")     << "leAdminUser"_ba       << QLineEdit::Normal   << QString();
    QTest::newRow("admin password") << "leAdminPassword"_ba   << QLineEdit::Password << QString();
    QTest::newRow("login user")     << "leCorvellUser"_ba     << QLineEdit::Normal   << QString();
    QTest::newRow("login password") << "leCorvellPassword"_ba << QLineEdit::Password << QString();
    // clang-format on
}

void tst_setupassistant::inputsEchoAndPresets()
{
    QFETCH(QByteArray, objectName);
    QFETCH(QLineEdit::EchoMode, echoMode);
    QFETCH(QString, text);

    setupassistant wizard;
    FIND_CHILD(edit, QLineEdit, wizard, objectName);
    QCOMPARE(edit->echoMode(), echoMode);
    QCOMPARE(edit->text(), text);
    QVERIFY(!edit->validator());
    QVERIFY(edit->inputMask().isEmpty());
}

void tst_setupassistant::labelProperties_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("objectName");
    QTest::addColumn<QSize>("minimumSize");
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<bool>("wraps");

    // QLabel's own defaults, which every label keeps unless its row says otherwise.
    const QSize none(0, 0);
    const Qt::Alignment plain = Qt::AlignLeft | Qt::AlignVCenter;

    QTest::newRow("label")         << "label"_ba         << none          << plain << true;
    QTest::newRow("label_2")       << "label_2"_ba       << none          << plain << false;
    QTest::newRow("label_3")       << "label_3"_ba       << none          << plain << false;
    // label_4 and label_7 are the two spanning notes; their minimum heights, 34 and 64, keep room
    // for the wrapped text.
    QTest::newRow("label_4")       << "label_4"_ba       << QSize(0, 34)  << plain << true;
    QTest::newRow("label_5")       << "label_5"_ba       << none          << plain << false;
    QTest::newRow("label_6")       << "label_6"_ba       << none          << plain << false;
    QTest::newRow("label_7")       << "label_7"_ba       << QSize(0, 64)
        << (Qt::AlignJustify | Qt::AlignVCenter) << true;
    QTest::newRow("label_8")       << "label_8"_ba       << none          << plain << false;
    QTest::newRow("label_9")       << "label_9"_ba       << none          << plain << false;
    QTest::newRow("label_10")      << "label_10"_ba      << none          << plain << false;
    QTest::newRow("completeLabel") << "completeLabel"_ba << none          << plain << true;
    // clang-format on
}

void tst_setupassistant::labelProperties()
{
    QFETCH(QByteArray, objectName);
    QFETCH(QSize, minimumSize);
    QFETCH(Qt::Alignment, alignment);
    QFETCH(bool, wraps);

    setupassistant wizard;
    FIND_CHILD(label, QLabel, wizard, objectName);
    QCOMPARE(label->minimumSize(), minimumSize);
    QCOMPARE(label->alignment(), alignment);
    QCOMPARE(label->wordWrap(), wraps);
}

void tst_setupassistant::fieldsHoldPresetsAtStart_data()
{
    // clang-format off
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");

    // ServerType holds the combo box's item text rather than its index, so index 0 reads as
    // PostgreSQL and index 1 as MySQL.
    QTest::newRow("ServerType")    << u"ServerType"_s    << QVariant(u"PostgreSQL"_s);
    QTest::newRow("ServerAddress") << u"ServerAddress"_s << QVariant(QString());
    QTest::newRow("DBName")        << u"DBName"_s        << QVariant(u"corvell"_s);
    QTest::newRow("CreateDB")      << u"CreateDB"_s      << QVariant(true);
    QTest::newRow("AdminName")     << u"AdminName"_s     << QVariant(QString());
    QTest::newRow("AdminPass")     << u"AdminPass"_s     << QVariant(QString());
    QTest::newRow("CorvellUser")   << u"CorvellUser"_s   << QVariant(QString());
    QTest::newRow("CorvellPass")   << u"CorvellPass"_s   << QVariant(QString());
    // FinalString is bound to completeLabel's text, which is why it starts with the completion
    // message.
    QTest::newRow("FinalString")   << u"FinalString"_s   << QVariant(u"Database Setup is Complete."_s);
    // clang-format on
}

void tst_setupassistant::fieldsHoldPresetsAtStart()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);

    setupassistant wizard;
    QCOMPARE(wizard.field(field), value);
}

void tst_setupassistant::fieldNameWithAsteriskDoesNotExist()
{
    setupassistant wizard;
    // QWizard keeps a mandatory field under its name without the trailing asterisk, so asking for
    // it with the asterisk finds nothing; ignoreMessage must come before the call, and the test
    // fails if that warning is not printed.
    QTest::ignoreMessage(QtWarningMsg, "QWizard::field: No such field 'ServerAddress*'");
    QVERIFY(!wizard.field(u"ServerAddress*"_s).isValid());
}

void tst_setupassistant::serverTypeFieldFollowsSelection()
{
    setupassistant wizard;
    FIND_CHILD(createDatabase, QCheckBox, wizard, "cbCreateDB");
    FIND_CHILD(serverType, QComboBox, wizard, "cbDatabaseType");
    FIND_CHILD(completeLabel, QLabel, wizard, "completeLabel");
    // The fields read the widgets' current state directly, so no extra step is needed between
    // changing a widget and reading its field.
    serverType->setCurrentIndex(1);
    createDatabase->setChecked(false);
    QCOMPARE(wizard.field(u"ServerType"_s), QVariant(u"MySQL"_s));
    QCOMPARE(wizard.field(u"CreateDB"_s), QVariant(false));

    // Writing the field goes through to the label's text property.
    wizard.setField(u"FinalString"_s, u"done"_s);
    QCOMPARE(completeLabel->text(), u"done"_s);
}

void tst_setupassistant::commitDisabledUntilMandatoryFieldsFilled_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("emptied");

    QTest::newRow("server")         << "leDatabaseServer"_ba;
    QTest::newRow("admin user")     << "leAdminUser"_ba;
    QTest::newRow("admin password") << "leAdminPassword"_ba;
    // clang-format on
}

void tst_setupassistant::commitDisabledUntilMandatoryFieldsFilled()
{
    QFETCH(QByteArray, emptied);

    setupassistant wizard;
    FIND_CHILD(server, QLineEdit, wizard, "leDatabaseServer");
    FIND_CHILD(adminUser, QLineEdit, wizard, "leAdminUser");
    FIND_CHILD(adminPassword, QLineEdit, wizard, "leAdminPassword");
    // Looked up before goToSettings so a missing widget fails the row before the wizard is shown.
    FIND_CHILD(emptiedEdit, QLineEdit, wizard, emptied);
    QVERIFY(goToSettings(wizard));
    // Visible because page 1 is a commit page.
    QVERIFY(wizard.button(QWizard::CommitButton)->isVisible());
    QVERIFY(!commitEnabled(wizard));

    // One character each, a lone blank included, is enough: nothing is trimmed.
    QTest::keyClicks(server, u" "_s);
    // Trace: after the server gets one blank, commit stays off; after the admin user it is still
    // off; only after the third mandatory field, the admin password, does it turn on.
    QVERIFY(!commitEnabled(wizard));
    QTest::keyClicks(adminUser, u"a"_s);
    QVERIFY(!commitEnabled(wizard));
    QTest::keyClicks(adminPassword, u"p"_s);
    QVERIFY(commitEnabled(wizard));

    // Clearing any one of the three turns commit off again, since clear() also emits textChanged
    // and the page's completeness is re-evaluated.
    emptiedEdit->clear();
    QVERIFY(!commitEnabled(wizard));
}

void tst_setupassistant::optionalFieldsNeverHoldCommitBack()
{
    setupassistant wizard;
    FIND_CHILD(server, QLineEdit, wizard, "leDatabaseServer");
    FIND_CHILD(adminUser, QLineEdit, wizard, "leAdminUser");
    FIND_CHILD(adminPassword, QLineEdit, wizard, "leAdminPassword");
    FIND_CHILD(createDatabase, QCheckBox, wizard, "cbCreateDB");
    QVERIFY(goToSettings(wizard));
    // setText is enough here; the mandatory fields react to text changes, not only to typed keys.
    server->setText(u"db"_s);
    adminUser->setText(u"admin"_s);
    adminPassword->setText(u"secret"_s);

    // Unchecking the box and emptying the database name and login fields leaves commit on, so none
    // of them are mandatory.
    createDatabase->setChecked(false);
    for (const char *name : {"leDBName", "leCorvellUser", "leCorvellPassword"}) {
        FIND_CHILD(edit, QLineEdit, wizard, name);
        edit->clear();
    }
    QVERIFY(commitEnabled(wizard));
}

void tst_setupassistant::completionPageFinishesAtOnce()
{
    setupassistant wizard;
    // The final page counts as complete and validates without any input, so Finish is never held
    // back.
    QVERIFY(wizard.page(3)->isComplete());
    QVERIFY(wizard.page(3)->validatePage());
}

void tst_setupassistant::backResetsSettingsButKeepsServerType()
{
    setupassistant wizard;
    FIND_CHILD(serverType, QComboBox, wizard, "cbDatabaseType");
    FIND_CHILD(databaseName, QLineEdit, wizard, "leDBName");
    FIND_CHILD(createDatabase, QCheckBox, wizard, "cbCreateDB");
    const char *const emptyAtStart[] = {"leDatabaseServer", "leAdminUser", "leAdminPassword", "leCorvellUser",
                                        "leCorvellPassword"};
    // Every text field and the check box are changed away from their presets before going back.
    QVERIFY(goToSettings(wizard));
    serverType->setCurrentIndex(1);
    for (const char *name : emptyAtStart) {
        FIND_CHILD(edit, QLineEdit, wizard, name);
        edit->setText(u"typed"_s);
    }
    databaseName->setText(u"other"_s);
    createDatabase->setChecked(false);

    // Going back is still allowed because nothing has been committed yet; the commit happens only
    // on leaving page 1 forward.
    wizard.back();
    QCOMPARE(wizard.currentId(), 0);
    wizard.next();

    // Only the server type survives the round trip; every text field and the check box return to
    // the values they had at start.
    QCOMPARE(wizard.field(u"ServerType"_s), QVariant(u"MySQL"_s));
    for (const char *name : emptyAtStart) {
        FIND_CHILD(edit, QLineEdit, wizard, name);
        QCOMPARE(edit->text(), QString());
    }
    QCOMPARE(databaseName->text(), u"corvell"_s);
    QVERIFY(createDatabase->isChecked());
    // With the mandatory fields emptied again, commit is off once more.
    QVERIFY(!commitEnabled(wizard));
}

void tst_setupassistant::retranslateAgainRestoresItemsAndPreset()
{
    // Uses the generated Ui class on a plain QWizard, so only what setupUi and retranslateUi
    // themselves set is tested.
    QWizard wizard;
    Ui_setupassistant ui;
    ui.setupUi(&wizard);
    ui.cbDatabaseType->setCurrentIndex(1);
    ui.leDBName->setText(u"other"_s);
    ui.leAdminUser->setText(u"admin"_s);
    ui.cbCreateDB->setChecked(false);

    // retranslateUi repopulates the combo box, which drops the selection back to index 0, and sets
    // the database name's preset text again; text it does not set, like the admin user, and the
    // check box state stay as they were.
    ui.retranslateUi(&wizard);

    // Still 2, not 4: the items are replaced, not appended.
    QCOMPARE(ui.cbDatabaseType->count(), 2);
    QCOMPARE(ui.cbDatabaseType->currentText(), u"PostgreSQL"_s);
    QCOMPARE(ui.leDBName->text(), u"corvell"_s);
    QCOMPARE(ui.leAdminUser->text(), u"admin"_s);
    QVERIFY(!ui.cbCreateDB->isChecked());
}

void tst_setupassistant::existingObjectNameIsKept()
{
    QWizard wizard;
    // setupUi leaves an object name that is already set, but still applies the size.
    wizard.setObjectName(u"mine"_s);
    Ui_setupassistant ui;
    ui.setupUi(&wizard);
    QCOMPARE(wizard.objectName(), u"mine"_s);
    QCOMPARE(wizard.size(), QSize(598, 525));
}

// Creates the QApplication the widgets need and runs every private slot of tst_setupassistant; the
// moc include below is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_setupassistant)
#include "tst_setupassistant.moc"
