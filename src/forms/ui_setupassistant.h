#pragma once

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWizard;
class QWizardPage;
class QWizardInfoPage;
class qwizardfinalpage;

// The wizard's widget tree: a plain record of pointers into it. The wizard owns the
// widgets through Qt's parent-child tree; the record owns nothing.
class Ui_setupassistant
{
public:
    QWizardPage *welcomePage;
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QWizardInfoPage *infoPage;
    QVBoxLayout *verticalLayout_2;
    QFormLayout *formLayout;
    QLabel *label_2;
    QComboBox *cbDatabaseType;
    QLabel *label_3;
    QLineEdit *leDatabaseServer;
    QLabel *label_4;
    QLabel *label_5;
    QLineEdit *leAdminUser;
    QLabel *label_6;
    QLineEdit *leAdminPassword;
    QLabel *label_7;
    QLabel *label_8;
    QLineEdit *leCorvellUser;
    QLabel *label_9;
    QLineEdit *leCorvellPassword;
    QLabel *label_10;
    QLineEdit *leDBName;
    QCheckBox *cbCreateDB;
    qwizardfinalpage *finalPage;
    QVBoxLayout *verticalLayout_3;
    QLabel *completeLabel;

    void setupUi(QWizard *setupassistant);
    void retranslateUi(QWizard *setupassistant);
};
