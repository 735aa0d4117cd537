/*
 * The setup wizard over a generated form, which ui points to and the destructor deletes.
 */
#pragma once

#include <QWizard>

class Ui_setupassistant;

class setupassistant : public QWizard
{
    Q_OBJECT

public:
    explicit setupassistant(QWidget *parent = nullptr);
    ~setupassistant() override;

protected:
    void cleanupPage(int id) override;

private:
    Ui_setupassistant *ui;
};
