/*
 * Runs the conferencia subcommand. It parses an inclusive date range and a CSV switch, starts a
 * console session, and gets one TConferenciaDia per printer and day from Conferencia::Periodo for
 * the session's company. The result is printed either as CSV or as an aligned table followed by
 * per-day notes. Cabecalho and Linha must keep the same columns in the same order, since both
 * outputs pair them by position and the table's alignment list is sized from Cabecalho. The exit
 * status is decided from every day's Difere before any output is written.
 */
#include "app/uCmdConferencia.h"

#include "app/uCmdRelatorio.h"
#include "dayclose/uConferencia.h"
#include "support/uErros.h"
#include "app/uSessaoConsole.h"
#include "support/uSys.h"

const char* const AjudaConferencia =
    "  conferencia --inicio DD/MM/AAAA --fim DD/MM/AAAA [--csv]\n"
    "                confere cada ECF e dia do período com redução Z contra os documentos do ERP:\n"
    "                COO sem documento, venda bruta, cancelamentos e descontos. Quando a redução\n"
    "                foi importada com os cupons do dia, separa os cupons sem documento dos\n"
    "                outros documentos do ECF (leituras, comprovantes), que não são diferença.\n"
    "                Saída 0 quando tudo confere, 1 quando algum dia difere, 2 uso incorreto,\n"
    "                3 falha.\n";

namespace {

// Amounts are shown with two decimals and a comma separator; for example, 12.5 becomes "12,50".
QString V(Currency c) { return c.ToString(2, u','); }

QStringList Cabecalho()
{
    return {QStringLiteral("Dia"), QStringLiteral("ECF"), QStringLiteral("Série"), QStringLiteral("COO"),
            QStringLiteral("Cupons Z"), QStringLiteral("Documentos"), QStringLiteral("Sem documento"),
            QStringLiteral("Outros docs"),
            QStringLiteral("Bruto Z"), QStringLiteral("Bruto ERP"), QStringLiteral("Dif. bruto"),
            QStringLiteral("Canc. Z"), QStringLiteral("Canc. ERP"), QStringLiteral("Dif. canc."),
            QStringLiteral("Desc. Z"), QStringLiteral("Desc. ERP"), QStringLiteral("Dif. desc."),
            QStringLiteral("Situação")};
}

QStringList Linha(const TConferenciaDia& c)
{
    // When the day's Z range is not valid, the COO range, Z coupon count and missing count print
    // "-" instead of numbers with no meaning. "Outros docs" also needs ListaCupons.
    const QString coo = c.FaixaValida ? QStringLiteral("%1-%2").arg(c.CooInicial).arg(c.CooFinal) : QStringLiteral("-");
    return {c.Dia.toString(QStringLiteral("dd/MM/yyyy")),
            QString::number(c.ECF),
            c.Serie,
            coo,
            c.FaixaValida ? QString::number(c.CuponsZ) : QStringLiteral("-"),
            QString::number(c.Documentos),
            c.FaixaValida ? QString::number(c.QtdFaltantes) : QStringLiteral("-"),
            c.FaixaValida && c.ListaCupons ? QString::number(c.QtdOutros) : QStringLiteral("-"),
            V(c.BrutoZ), V(c.BrutoERP), V(c.DiferencaBruto()),
            V(c.CanceladosZ), V(c.CanceladosERP), V(c.DiferencaCancelados()),
            V(c.DescontosZ), V(c.DescontosERP), V(c.DiferencaDescontos()),
            c.Difere() ? QStringLiteral("DIFERE") : QStringLiteral("OK")};
}

}  // namespace

int ComandoConferencia(const QStringList& argumentos, const TOpcoesGerais& opcoes)
{
    std::optional<QDate> inicio, fim;
    bool csv = false;
    // Options may come in any order, and a repeated --inicio or --fim keeps the last date. A
    // --inicio or --fim given as the final argument, with no value after it, is reported as an
    // unknown option.
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == QStringLiteral("--csv")) {
            csv = true;
        } else if ((a == QStringLiteral("--inicio") || a == QStringLiteral("--fim")) && i + 1 < argumentos.size()) {
            const std::optional<QDate> d = CmdRelatorio::Data(argumentos[++i]);
            if (!d) {
                EscreveConsole(stderr, QStringLiteral("conferencia: %1 pede uma data DD/MM/AAAA: %2\n").arg(a, argumentos[i]));
                return 2;
            }
            (a == QStringLiteral("--inicio") ? inicio : fim) = d;
        } else {
            EscreveConsole(stderr, QStringLiteral("conferencia: opção desconhecida: %1\n").arg(a));
            return 2;
        }
    }
    // Both dates are required, and equal dates give a one-day period. An end date one day before
    // the start exits 2.
    if (!inicio || !fim || *fim < *inicio) {
        EscreveConsole(stderr, QStringLiteral("conferencia: use conferencia --inicio DD/MM/AAAA --fim DD/MM/AAAA [--csv], "
                                              "com o fim no início ou depois dele\n"));
        return 2;
    }

    TSessaoConsole sessao(opcoes, stderr);
    // A refused start-up exits 3 rather than 1, so a failure is never read as a day that differs.
    if (!sessao.Iniciar())
        return 3;
    QList<TConferenciaDia> dias;
    try {
        dias = Conferencia::Periodo(Sys_.Codigo_da_Empresa, *inicio, *fim);
    } catch (const std::exception& e) {
        EscreveConsole(stderr, QStringLiteral("Erro: %1\n").arg(MensagemDe(e)));
        return 3;
    }

    bool difere = false;
    // The status is computed up front so that the CSV and table paths return the same value.
    for (const TConferenciaDia& c : dias)
        difere = difere || c.Difere();

    if (csv) {
        // The CSV adds an Observação column after the table's columns. With no days it still
        // prints the header alone, and exits 0.
        QString texto = CmdRelatorio::LinhaCsv(Cabecalho() << QStringLiteral("Observação"));
        for (const TConferenciaDia& c : dias)
            texto += CmdRelatorio::LinhaCsv(Linha(c) << c.Observacao());
        EscreveConsole(stdout, texto);
        return difere ? 1 : 0;
    }
    const QString periodo = QStringLiteral("%1 a %2").arg(inicio->toString(QStringLiteral("dd/MM/yyyy")),
                                                          fim->toString(QStringLiteral("dd/MM/yyyy")));
    // The "no Z" message exists only in table mode; the CSV path has already returned with its
    // bare header.
    if (dias.isEmpty()) {
        EscreveConsole(stdout, QStringLiteral("Nenhuma redução Z de %1\n").arg(periodo));
        return 0;
    }
    QList<QStringList> linhas;
    QString notas;
    for (const TConferenciaDia& c : dias) {
        linhas << Linha(c);
        const QString obs = c.Observacao();
        if (!obs.isEmpty())
            notas += QStringLiteral("%1 ECF %2: %3\n").arg(c.Dia.toString(QStringLiteral("dd/MM/yyyy"))).arg(c.ECF).arg(obs);
    }
    // Every column is right-aligned except Dia, Série and COO (indices 0, 2, 3) and the final
    // Situação. The ECF number at index 1 stays right-aligned.
    QList<bool> direita(Cabecalho().size(), true);
    direita[0] = direita[2] = direita[3] = false;
    direita[direita.size() - 1] = false;
    EscreveConsole(stdout, QStringLiteral("Conferência de %1\n\n").arg(periodo) +
                               CmdRelatorio::Tabela(Cabecalho(), linhas, direita) +
                               (notas.isEmpty() ? QString() : u'\n' + notas) +
                               (difere ? QStringLiteral("\nHá dias que diferem.\n") : QStringLiteral("\nTodos os dias conferem.\n")));
    return difere ? 1 : 0;
}
