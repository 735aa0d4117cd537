#include "setupassistant.h"

#include "qwizardfinalpage.h"
#include "qwizardinfopage.h"
#include "ui_setupassistant.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

setupassistant::setupassistant(QWidget *parent)
    : QWizard(parent, Qt::WindowFlags())
    , ui(new Ui_setupassistant)
{
    ui->setupUi(this);
    ui->infoPage->setCommitPage(true);

    // A trailing '*' makes a field mandatory; a null property means the widget's default one.
    ui->infoPage->registerField(u"ServerType"_s, ui->cbDatabaseType, "currentText", nullptr);
    ui->infoPage->registerField(u"ServerAddress*"_s, ui->leDatabaseServer, nullptr, nullptr);
    ui->infoPage->registerField(u"DBName"_s, ui->leDBName, nullptr, nullptr);
    ui->infoPage->registerField(u"CreateDB"_s, ui->cbCreateDB, nullptr, nullptr);
    ui->infoPage->registerField(u"AdminName*"_s, ui->leAdminUser, nullptr, nullptr);
    ui->infoPage->registerField(u"AdminPass*"_s, ui->leAdminPassword, nullptr, nullptr);
    ui->infoPage->registerField(u"CorvellUser"_s, ui->leCorvellUser, nullptr, nullptr);
    ui->infoPage->registerField(u"CorvellPass"_s, ui->leCorvellPassword, nullptr, nullptr);
    ui->finalPage->registerField(u"FinalString"_s, ui->completeLabel, "text", nullptr);
}

setupassistant::~setupassistant()
{
    delete ui;
}

void setupassistant::cleanupPage(int id)
{
    // Going back resets the page's fields to their presets. QComboBox::currentText is
    // writable, so that would also reset the server type; the user's choice is kept.
    const int serverType = ui->cbDatabaseType->currentIndex();
    QWizard::cleanupPage(id);
    ui->cbDatabaseType->setCurrentIndex(serverType);
}
