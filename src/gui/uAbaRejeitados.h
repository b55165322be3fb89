#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QTableWidget;

// "Rejeitados": the coupon files in ONLINE/REJEITADOS of the monitored folder with the date and
// reason of each. "Reprocessar" sends the selected files (or, with none selected, all of them)
// back to ONLINE/ as a day-closing import does; "Abrir pasta" shows the folder.
class TAbaRejeitados : public QWidget
{
    Q_OBJECT
public:
    // `diretorio` gives the monitored folder as the window holds it at that moment.
    explicit TAbaRejeitados(std::function<QString()> diretorio, QWidget* parent = nullptr);

    void Atualizar();
    // Returns how many files went back; each that could not gets an error line in the log.
    int Reprocessar();
    void AbrirPasta();

protected:
    // Read again whenever the tab comes into view: the cycle changes what it shows meanwhile.
    void showEvent(QShowEvent* evento) override;

public:
    QTableWidget* gdRejeitados = nullptr;
    QPushButton* btnReprocessar = nullptr;
    QPushButton* btnAbrirPasta = nullptr;
    QPushButton* btnAtualizar = nullptr;

private:
    std::function<QString()> FDiretorio;
};
