/*
 * Builds the setup wizard's widget tree into a given QWizard and fills in its texts. setupUi
 * creates a welcome page, a settings page whose form holds the connection and login fields, and a
 * completion page. Each widget is parented to its page, so the wizard owns it. It then sets the
 * tab order, calls retranslateUi for every visible text and connects slots by name. Each widget
 * gets an object name because other code finds the fields by it, as the provisioning benchmark
 * does with findChild.
 */
#include "ui_setupassistant.h"

#include "qwizardfinalpage.h"
#include "qwizardinfopage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWizard>

using namespace Qt::StringLiterals;

void Ui_setupassistant::setupUi(QWizard *setupassistant)
{
    // A name the caller already set is kept; only an unnamed wizard gets the default one.
    if (setupassistant->objectName().isEmpty())
        setupassistant->setObjectName("setupassistant"_L1);
    setupassistant->resize(598, 525);

    welcomePage = new QWizardPage();
    welcomePage->setObjectName("welcomePage"_L1);
    // Giving the layout the page as its parent installs it as the page's layout.
    verticalLayout = new QVBoxLayout(welcomePage);
    verticalLayout->setObjectName("verticalLayout"_L1);
    label = new QLabel(welcomePage);
    label->setObjectName("label"_L1);
    label->setWordWrap(true);
    verticalLayout->addWidget(label);
    // addPage takes the next free id, so the welcome page is page 0 and the settings page added
    // below is page 1.
    setupassistant->addPage(welcomePage);

    infoPage = new QWizardInfoPage();
    infoPage->setObjectName("infoPage"_L1);
    verticalLayout_2 = new QVBoxLayout(infoPage);
    verticalLayout_2->setObjectName("verticalLayout_2"_L1);
    // Created without a parent; the addLayout call at the end of the page takes it into the page's
    // vertical layout.
    formLayout = new QFormLayout();
    formLayout->setObjectName("formLayout"_L1);

    // Widgets are created in member order, not row order: rows 1 and 4 stay empty,
    // and setWidget() grows the form to whatever row it is given.
    label_2 = new QLabel(infoPage);
    label_2->setObjectName("label_2"_L1);
    formLayout->setWidget(0, QFormLayout::LabelRole, label_2);

    cbDatabaseType = new QComboBox(infoPage);
    cbDatabaseType->setObjectName("cbDatabaseType"_L1);
    // Expanding width and fixed height let the type box fill the field column while keeping a
    // single line's height; the height-for-width flag is carried over from the combo box's own
    // policy.
    QSizePolicy sizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sizePolicy.setHorizontalStretch(0);
    sizePolicy.setVerticalStretch(0);
    sizePolicy.setHeightForWidth(cbDatabaseType->sizePolicy().hasHeightForWidth());
    cbDatabaseType->setSizePolicy(sizePolicy);
    formLayout->setWidget(0, QFormLayout::FieldRole, cbDatabaseType);

    label_3 = new QLabel(infoPage);
    label_3->setObjectName("label_3"_L1);
    formLayout->setWidget(2, QFormLayout::LabelRole, label_3);

    leDatabaseServer = new QLineEdit(infoPage);
    leDatabaseServer->setObjectName("leDatabaseServer"_L1);
    formLayout->setWidget(2, QFormLayout::FieldRole, leDatabaseServer);

    // A note spanning both columns of row 6, never shorter than 34 pixels.
    label_4 = new QLabel(infoPage);
    label_4->setObjectName("label_4"_L1);
    label_4->setMinimumSize(0, 34);
    label_4->setWordWrap(true);
    formLayout->setWidget(6, QFormLayout::SpanningRole, label_4);

    label_5 = new QLabel(infoPage);
    label_5->setObjectName("label_5"_L1);
    formLayout->setWidget(7, QFormLayout::LabelRole, label_5);

    leAdminUser = new QLineEdit(infoPage);
    leAdminUser->setObjectName("leAdminUser"_L1);
    formLayout->setWidget(7, QFormLayout::FieldRole, leAdminUser);

    label_6 = new QLabel(infoPage);
    label_6->setObjectName("label_6"_L1);
    formLayout->setWidget(8, QFormLayout::LabelRole, label_6);

    leAdminPassword = new QLineEdit(infoPage);
    leAdminPassword->setObjectName("leAdminPassword"_L1);
    // Password echo hides the typed characters on screen; text() still returns them as typed.
    leAdminPassword->setEchoMode(QLineEdit::Password);
    formLayout->setWidget(8, QFormLayout::FieldRole, leAdminPassword);

    // Row 9 holds the second spanning note, justified and at least 64 pixels tall.
    label_7 = new QLabel(infoPage);
    label_7->setObjectName("label_7"_L1);
    label_7->setMinimumSize(0, 64);
    label_7->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    label_7->setWordWrap(true);
    formLayout->setWidget(9, QFormLayout::SpanningRole, label_7);

    label_8 = new QLabel(infoPage);
    label_8->setObjectName("label_8"_L1);
    formLayout->setWidget(10, QFormLayout::LabelRole, label_8);

    leCorvellUser = new QLineEdit(infoPage);
    leCorvellUser->setObjectName("leCorvellUser"_L1);
    formLayout->setWidget(10, QFormLayout::FieldRole, leCorvellUser);

    label_9 = new QLabel(infoPage);
    label_9->setObjectName("label_9"_L1);
    formLayout->setWidget(11, QFormLayout::LabelRole, label_9);

    leCorvellPassword = new QLineEdit(infoPage);
    leCorvellPassword->setObjectName("leCorvellPassword"_L1);
    leCorvellPassword->setEchoMode(QLineEdit::Password);
    formLayout->setWidget(11, QFormLayout::FieldRole, leCorvellPassword);

    // Created last but placed in row 3, so the form reads type, server, database name, then the
    // create checkbox in row 5.
    label_10 = new QLabel(infoPage);
    label_10->setObjectName("label_10"_L1);
    formLayout->setWidget(3, QFormLayout::LabelRole, label_10);

    leDBName = new QLineEdit(infoPage);
    leDBName->setObjectName("leDBName"_L1);
    formLayout->setWidget(3, QFormLayout::FieldRole, leDBName);

    cbCreateDB = new QCheckBox(infoPage);
    cbCreateDB->setObjectName("cbCreateDB"_L1);
    cbCreateDB->setChecked(true);
    // The checkbox sits in the label column of row 5 with no field beside it, and starts checked.
    formLayout->setWidget(5, QFormLayout::LabelRole, cbCreateDB);

    verticalLayout_2->addLayout(formLayout);
    setupassistant->addPage(infoPage);

    // setPage gives the completion page id 3, leaving id 2 unused; the provisioning benchmark
    // checks for id 3 to tell that the wizard reached it.
    finalPage = new qwizardfinalpage();
    finalPage->setObjectName("finalPage"_L1);
    verticalLayout_3 = new QVBoxLayout(finalPage);
    verticalLayout_3->setObjectName("verticalLayout_3"_L1);
    completeLabel = new QLabel(finalPage);
    completeLabel->setObjectName("completeLabel"_L1);
    completeLabel->setWordWrap(true);
    // The outcome carries typed names: shown as stored, never read as markup.
    completeLabel->setTextFormat(Qt::PlainText);
    verticalLayout_3->addWidget(completeLabel);
    setupassistant->setPage(3, finalPage);

    // The tab chain follows the form's rows rather than creation order; the create-database
    // checkbox is not part of it.
    QWidget::setTabOrder(cbDatabaseType, leDatabaseServer);
    QWidget::setTabOrder(leDatabaseServer, leDBName);
    QWidget::setTabOrder(leDBName, leAdminUser);
    QWidget::setTabOrder(leAdminUser, leAdminPassword);
    QWidget::setTabOrder(leAdminPassword, leCorvellUser);
    QWidget::setTabOrder(leCorvellUser, leCorvellPassword);

    // Texts are set only after every widget they refer to exists.
    retranslateUi(setupassistant);

    // Connects any slot on the wizard named on_<objectName>_<signal> to that child's signal, which
    // is another reason the object names must stay as set.
    QMetaObject::connectSlotsByName(setupassistant);
}

// Sets every visible text through translate() under the context setupassistant, so an installed
// translator can supply them. It can be called again after a language change. Besides the labels,
// each call also resets the database name field and the completion label to their defaults.
void Ui_setupassistant::retranslateUi(QWizard *setupassistant)
{
    setupassistant->setWindowTitle(QCoreApplication::translate("setupassistant", "Velmora Database Setup Assistant"));
    welcomePage->setTitle(QCoreApplication::translate("setupassistant", "Welcome"));
    welcomePage->setSubTitle(QString());
    label->setText(QCoreApplication::translate(
        "setupassistant",
        "This Assistant will guide you through the steps neccesary to set up a PostgreSQL or MySQL database "
        "for use with Velmora Std.\n\n"
        "NOTE: You do NOT need to run this assistant if using a local database file (the default). This is only "
        "for those who want to use a remote MySQL or PostgreSQL server to store their data.\n\n"
        "You can view the structure created by this program in the sql dump file included with the program."));
    infoPage->setTitle(QCoreApplication::translate("setupassistant", "Database Settings"));
    infoPage->setSubTitle(QCoreApplication::translate("setupassistant", "Enter your database info"));
    label_2->setText(QCoreApplication::translate("setupassistant", "*Database Type: "));
    // clear() first, so a second call leaves two items with the first one current.
    cbDatabaseType->clear();
    // Inserted at index 0 in this order, PostgreSQL ends up first and current. Selecting an item
    // by its text, as the benchmark does, has to match these translated strings.
    cbDatabaseType->insertItems(0,
                                {QCoreApplication::translate("setupassistant", "PostgreSQL"),
                                 QCoreApplication::translate("setupassistant", "MySQL")});
    label_3->setText(QCoreApplication::translate("setupassistant", "*Database Server: "));
    label_4->setText(QCoreApplication::translate(
        "setupassistant", "Required. User with CREATE DATABASE, CREATE TABLE and CREATE USER privileges"));
    label_5->setText(QCoreApplication::translate("setupassistant", "*Admin User: "));
    label_6->setText(QCoreApplication::translate("setupassistant", "*Admin  Password"));
    label_7->setText(QCoreApplication::translate(
        "setupassistant",
        "Optional. The user you want Velmora Std to log in as. Typically, this user would only have access to "
        "the Corvell Database. If entered here, this user will be created."));
    label_8->setText(QCoreApplication::translate("setupassistant", "Velmora Std User: "));
    label_9->setText(QCoreApplication::translate("setupassistant", "Velmora Std Password: "));
    label_10->setText(QCoreApplication::translate("setupassistant", "Database Name:"));
    // This default matches the name Provisioning falls back to when the field is left empty.
    leDBName->setText(QCoreApplication::translate("setupassistant", "corvell"));
    cbCreateDB->setText(QCoreApplication::translate("setupassistant", "Attempt Database Creation"));
    finalPage->setTitle(QCoreApplication::translate("setupassistant", "Complete"));
    finalPage->setSubTitle(QString());
    // The completion label's starting text.
    completeLabel->setText(QCoreApplication::translate("setupassistant", "Database Setup is Complete."));
}
