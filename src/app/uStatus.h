#pragma once

#include "app/uCmdMonitorar.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What a shop's technician needs to know of an integrator without reading its journal: is it
// set up to monitor, does the database answer, what waits, what was refused, when the last
// coupons and the last day-closing came in. It is read from the data drive, the INI and the
// monitored folder as they are; nothing is imported, recovered, created or logged.
struct TStatusLoja
{
    struct TLocal
    {
        QString Caminho;
        bool Existe = false;
    };
    struct TReducao
    {
        QString ECF;
        QDate Data;
    };

    TLocal Unidade;
    // Why the drive's database could not be opened, as the start-up would have said it.
    QString ProblemaUnidade;
    TLocal Ini;
    TLocal Pasta;  // the monitored directory
    int IntervaloMs = 0;

    bool Configurado = false;
    // The lines the monitoring cycle would write when it refuses the session, in its order.
    QStringList Motivos;

    bool BancoResponde = false;
    double ConsultaMs = -1;
    QString ErroBanco;

    int Aguardando = 0;         // coupon files in ONLINE/
    qint64 MaisAntigoSeg = -1;  // age of the oldest of them
    int Reservados = 0;         // claimed by an import (ONLINE/IMPORTANDO/...)
    // Rejected files by reason; "desconhecido" where nothing recorded one.
    QMap<QString, int> Rejeitados;
    int RemessasAguardando = 0;

    QDateTime UltimaImportacao;  // invalid when the journal has none
    QString UltimoArquivo;
    QList<TReducao> Reducoes;    // the latest day-closing of each printer

    // What needs attention; empty is healthy.
    QStringList Atencao;

    int TotalRejeitados() const;
};

// A file waiting longer than this many intervals (and at least the floor) needs attention.
constexpr int IntervalosAtraso = 3;
constexpr qint64 AtrasoMinimoSeg = 30;

// Every coupon file whose reason is not known is listed under this reason.
extern const char* const MotivoDesconhecido;

TStatusLoja LerStatus(const TOpcoesGerais& opcoes);
QString StatusTexto(const TStatusLoja& status);
QByteArray StatusJson(const TStatusLoja& status);
