/*
 * Runs the importados subcommand. It reads an optional --dia, starts a console session that logs
 * to stderr, asks ResumoImportacao::DoDia for the files imported that day, and prints them as a
 * table on stdout. Exit status 1 covers both a refused start-up and a failed query.
 */
#include "app/uCmdImportados.h"

#include "app/uCmdRelatorio.h"
#include "support/uErros.h"
#include "coupon/uResumoImportacao.h"
#include "app/uSessaoConsole.h"
#include "support/TDateTime.h"

const char* const AjudaImportados =
    "  importados [--dia DD/MM/AAAA]\n"
    "                lista os arquivos de cupons importados no dia (padrão: hoje), do mais\n"
    "                recente ao mais antigo: hora, arquivo, cupons, documentos, total e estação.\n";

int ComandoImportados(const QStringList& argumentos, const TOpcoesGerais& opcoes)
{
    // The default is today's date, set before parsing so that --dia overrides it.
    QDate dia = TDateTime::Date().ToDate();
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        // Arguments are read in pairs. Anything other than "--dia" followed by a valid date,
        // including a trailing --dia, exits 2. A repeated --dia keeps the last date.
        const std::optional<QDate> d = i + 1 < argumentos.size() ? CmdRelatorio::Data(argumentos[i + 1]) : std::nullopt;
        if (argumentos[i] != QStringLiteral("--dia") || !d) {
            EscreveConsole(stderr, QStringLiteral("importados: use importados [--dia DD/MM/AAAA]\n"));
            return 2;
        }
        dia = *d;
        ++i;
    }
    TSessaoConsole sessao(opcoes, stderr);
    if (!sessao.Iniciar())
        return 1;
    QList<TArquivoImportado> arquivos;
    try {
        arquivos = ResumoImportacao::DoDia(dia);
    } catch (const std::exception& e) {
        EscreveConsole(stderr, QStringLiteral("Erro: %1\n").arg(MensagemDe(e)));
        return 1;
    }
    const QString data = dia.toString(QStringLiteral("dd/MM/yyyy"));
    if (arquivos.isEmpty()) {
        EscreveConsole(stdout, QStringLiteral("Nenhum arquivo importado em %1\n").arg(data));
        return 0;
    }
    QList<QStringList> linhas;
    for (const TArquivoImportado& a : arquivos) {
        const TResumoImportacao& r = a.Resumo;
        QString cupons = QStringLiteral("-"), documentos = QStringLiteral("-"), total = QStringLiteral("-");
        // A file without a summary shows "-" in the coupons, documents and total columns instead
        // of zeros.
        if (a.TemResumo) {
            cupons = QString::number(r.Cupons);
            // The coupon range is added only when there are coupons, each number padded to six
            // digits. For example, 1 and 42 give " (000001 a 000042)".
            if (r.Cupons > 0)
                cupons += QStringLiteral(" (%1 a %2)")
                              .arg(QString::number(r.CupomInicial).rightJustified(6, u'0'),
                                   QString::number(r.CupomFinal).rightJustified(6, u'0'));
            documentos = QString::number(r.Documentos);
            total = ResumoImportacao::Reais(r.Total);
        }
        linhas << QStringList{a.Quando.ToDateTime().toString(QStringLiteral("HH:mm:ss")), a.Nome, cupons, documentos,
                              total, a.Estacao};
    }
    // Only Documentos and Total are right-aligned. Cupons stays left-aligned because it can carry
    // the range text.
    EscreveConsole(stdout, QStringLiteral("Arquivos importados em %1: %2\n\n").arg(data).arg(arquivos.size()) +
                               CmdRelatorio::Tabela({QStringLiteral("Hora"), QStringLiteral("Arquivo"),
                                                     QStringLiteral("Cupons"), QStringLiteral("Documentos"),
                                                     QStringLiteral("Total"), QStringLiteral("Estação")},
                                                    linhas, {false, false, false, true, true, false}));
    return 0;
}
