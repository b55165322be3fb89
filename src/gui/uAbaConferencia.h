#pragma once

#include "dayclose/uConferencia.h"

#include <QList>
#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

// "Conferência": for a period, one row per printer and day with a day-closing record, the
// reduction's figures beside the ERP's; rows that differ in red, and what the selected row has to
// say (the numbers without a document) below the grid.
class TAbaConferencia : public QWidget
{
    Q_OBJECT
public:
    explicit TAbaConferencia(QWidget* parent = nullptr);

    void Conferir();
    const QList<TConferenciaDia>& Dias() const { return FDias; }

    QDateEdit* edtInicio = nullptr;
    QDateEdit* edtFim = nullptr;
    QPushButton* btnConferir = nullptr;
    QTableWidget* gdConferencia = nullptr;
    QLabel* lbDetalhe = nullptr;

private:
    void Selecionou();
    QList<TConferenciaDia> FDias;
};
