#pragma once

#include <QWidget>

class QDateEdit;
class QPushButton;
class QTableWidget;

// "Importados": the coupon files the journal holds as imported on a chosen day, newest first,
// with what each brought into the ERP. Read when the day changes or "Atualizar" is pressed.
class TAbaImportados : public QWidget
{
    Q_OBJECT
public:
    explicit TAbaImportados(QWidget* parent = nullptr);

    void Atualizar();

    QDateEdit* edtDia = nullptr;
    QPushButton* btnAtualizar = nullptr;
protected:
    // Read again whenever the tab comes into view: the cycle changes what it shows meanwhile.
    void showEvent(QShowEvent* evento) override;

public:
    QTableWidget* gdImportados = nullptr;
};
