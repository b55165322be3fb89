/*
 * Builds a read-only status of a shop and renders it as aligned text or JSON. LerStatus reads the
 * INI path, monitored folder, interval and data drive. With start-up messages captured by a silent
 * UI port and error lines by a memory-only log, it runs the program's start-up and replays the
 * session checks, the last import and the Z reductions. It then counts the ONLINE folder, its
 * claim folders, the rejects and the pending shipments. Atencao turns the gathered facts into
 * warnings, which StatusTexto and StatusJson only format.
 */
#include "app/uStatus.h"

#include "app/uLerItens.h"

#include "support/uBibliot.h"
#include "data/uController.h"
#include "data/uDM_BDE.h"
#include "data/uDaoBDE.h"
#include "coupon/uDiarioImportacao.h"
#include "support/uErros.h"
#include "coupon/uExecCMD.h"
#include "app/uInicio.h"
#include "exchange/uRejeitados.h"
#include "support/uLog.h"
#include "engine/uMemTable.h"
#include "app/uNucleoTeskVado.h"
#include "engine/uQuery.h"
#include "exchange/uRemessaPendente.h"
#include "support/uSys.h"
#include "support/uTelaMemoria.h"
#include "support/uUIPort.h"
#include "app/uVigiaOnline.h"
#include "app/uVisaoMemoria.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>

const char* const MotivoDesconhecido = "desconhecido";

// Sums the counts of every rejection reason; it gives 0 when no reject was found.
int TStatusLoja::TotalRejeitados() const
{
    int n = 0;
    for (int q : Rejeitados)
        n += q;
    return n;
}

namespace {

// The INI section every status key is read from.
const QString Secao = QStringLiteral("PARAMETROS");

// The start-up's messages are kept for the report instead of being shown; nothing is asked.
class TUIStatus : public IUIPort
{
public:
    // Every question answers no and no interval is given, so start-up never waits on a user.
    // Messages are kept so a refused start-up can report them.
    bool Pergunta(const QString&) override { return false; }
    void Mensagem(TTipoMensagem, const QString& texto) override { Mensagens << texto; }
    bool PedeIntervalo(TDateTime&, TDateTime&) override { return false; }
    void ProgressoMaximo(int) override {}
    void ProgressoPosicao(int) override {}
    void ProgressoVisivel(bool) override {}
    void CursorOcupado(bool) override {}
    void ProcessarEventos() override {}

    QStringList Mensagens;
};

// Installs the port for its own scope. On destruction it sets the global port to nullptr.
struct TPortaTemporaria
{
    explicit TPortaTemporaria(IUIPort* porta) { DefinirUI(porta); }
    ~TPortaTemporaria() { DefinirUI(nullptr); }
};

// The error lines go to a log of our own that only remembers, so the report can quote them and
// the shop's operation log does not hear of a status.
struct TLogTemporario
{
    TTelaMemoria Tela;
    TLog Log;
    TLog* Anterior;
    // Redirects the global Log_ to this memory-backed log and keeps the previous one, which the
    // destructor puts back.
    TLogTemporario() : Anterior(Log_)
    {
        Log.RichEdit(&Tela);
        Log_ = &Log;
    }
    ~TLogTemporario() { Log_ = Anterior; }
    // The text of each error line written since `desde`, prefix and frame taken off.
    QStringList Erros(qsizetype desde) const
    {
        QStringList r;
        const QString prefixo = QStringLiteral("|Erro   : ");
        // Only lines from index `desde` on are read. chopped(1) drops the last character (the
        // frame) and trimmed removes padding, so "|Erro   : falhou   |" yields "falhou".
        for (qsizetype i = desde; i < Log.LtLog().size(); ++i)
            if (Log.LtLog()[i].startsWith(prefixo))
                r << Log.LtLog()[i].mid(prefixo.size()).chopped(1).trimmed();
        return r;
    }
};

// With no argument or an empty one, the root comes from letter V. Off Windows, an absolute path is
// used as the root after cleanPath. Otherwise the argument's first character is the drive letter,
// so "X:" goes to RaizDaLetra('X').
QString RaizPedida(const QStringList& dados)
{
    const QString argumento = dados.isEmpty() ? QString() : dados.first();
    if (argumento.isEmpty())
        return TDM_BDE::RaizDaLetra(u'V');
#ifndef Q_OS_WIN
    if (QDir::isAbsolutePath(argumento))
        return QDir::cleanPath(argumento);
#endif
    return TDM_BDE::RaizDaLetra(argumento[0]);
}


QString Campo(TMemTable& rows, const char* nome)
{
    return rows.FieldByName(QString::fromLatin1(nome)).AsString();
}

// The item the INI names, as the window's choice list would select it; empty for none.
QString Selecionado(const QStringList& itens, const char* chave)
{
    // When no item matches the INI value, or the key is missing, the result is an empty string.
    const int i = TNucleoTeskVado::IndiceParaValor(itens, LerIni(Secao, QString::fromLatin1(chave), QString()));
    return i >= 0 ? itens[i] : QString();
}

// The session values the window takes from its choice lists, then the company's parameters,
// then the checks of a monitoring cycle, in the cycle's order and with its lines.
void Sessao(TStatusLoja& s, TLogTemporario& log)
{
    // Only the first look-up, the companies, is timed; that time is the reported query time.
    QElapsedTimer relogio;
    relogio.start();
    const QString empresa = Selecionado(LerItens<TCAD_EMPRESASController>([](TMemTable& r) {
        return TNucleoTeskVado::ItemEmpresa(Campo(r, "Codigo_da_Empresa"), Campo(r, "Nome_Fantasia_Empresa"),
                                            Campo(r, "CGC_Empresa"));
    }), "EMPRESA");
    // The integer division gives tenths of a millisecond, then /10 gives one decimal: 12,345,678
    // ns → 123 → 12.3 ms. BancoResponde turns true only after this read returned; an exception
    // leaves it false and reaches LerStatus.
    s.ConsultaMs = double(relogio.nsecsElapsed() / 100000) / 10;
    s.BancoResponde = true;
    const QString usuario = Selecionado(LerItens<TCAD_USUARIOSController>([](TMemTable& r) {
        return TNucleoTeskVado::ItemUsuario(Campo(r, "Chapa"), Campo(r, "Nome"));
    }), "USUARIO");
    const QString ecf = Selecionado(LerItens<TVEN_RUXO_ECFController>([](TMemTable& r) {
        return TNucleoTeskVado::ItemECF(Campo(r, "Numero_ECF"), Campo(r, "Numero_de_Serie"));
    }), "ECF");
    // Codes are cut at fixed positions of the item text and written into the global Sys_: 4
    // characters of company, 4 of user with the name from position 7 for 30, and 2 of ECF. An
    // empty selection leaves each field empty.
    Sys_.Codigo_da_Empresa = empresa.mid(0, 4);
    Sys_.Codigo_do_Usuario = usuario.mid(0, 4);
    Sys_.Nome_Usuario = usuario.mid(7, 30);
    Sys_.Numero_do_ECF = ecf.mid(0, 2);

    // A throwaway core over a memory view. `desde` marks the log's size so only error lines from
    // these two calls are quoted. Parameters load only when a company code was found, but the Z
    // check always runs.
    TVisaoMemoria visao;
    TNucleoTeskVado nucleo(visao);
    const qsizetype desde = log.Log.LtLog().size();
    bool reducaoZ = false;
    if (!Sys_.Codigo_da_Empresa.isEmpty())
        nucleo.CarregarParametros();
    reducaoZ = nucleo.VerificarReducaoZ();
    s.Motivos << log.Erros(desde);

    // The cycle's own lines in its order. Each failed check adds its line after the quoted log
    // errors.
    const struct
    {
        bool Falhou;
        const char* Linha;
    } checagens[] = {
        {!s.Pasta.Existe, "Diretório para monitoramento inexistente"},
        {Sys_.Codigo_da_Empresa.isEmpty(), "Falta o código da empresa em Sys_."},
        {Sys_.CGC_da_Empresa.isEmpty(), "Falta o CGC da Empresa em Sys_."},
        {Sys_.Codigo_do_Usuario.isEmpty(), "Falta o código do usuário em Sys_."},
        {Sys_.Nome_Usuario.isEmpty(), "Falta o nome do usuário em Sys_."},
        {Sys_.Numero_do_ECF.isEmpty(), "Falta o numero do ECF em Sys_."},
        {!reducaoZ, "Ainda não foi feita a importação da redução Z !"},
    };
    for (const auto& c : checagens)
        if (c.Falhou)
            s.Motivos << QString::fromUtf8(c.Linha);
    // Configured only when no error line was logged and no check failed.
    s.Configurado = s.Motivos.isEmpty();
}

// Takes the newest import by its maximum date. When several rows share that date, the first row
// returned is used.
void UltimaImportacao(TStatusLoja& s)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("N_VENDAS"));
    q.SQL().Add(QStringLiteral(
        "select TESK_IMPORTADOS.\"Nome do Arquivo\", TESK_IMPORTADOS.\"Data da Importacao\" "
        "from \":N_VENDAS:TESK_IMPORTADOS\" where TESK_IMPORTADOS.\"Data da Importacao\" = "
        "(select max(TESK_IMPORTADOS.\"Data da Importacao\") from \":N_VENDAS:TESK_IMPORTADOS\")"));
    // When opening fails with EDatabaseError, UltimoArquivo stays empty and UltimaImportacao stays
    // invalid, which the reports show as "nenhuma" or null.
    try {
        q.Open();
    } catch (const EDatabaseError&) {
        // A drive no import has run on yet has no journal.
        return;
    }
    if (!q.IsEmpty()) {
        s.UltimoArquivo = q.AsString(0);
        s.UltimaImportacao = q.AsDateTime(1).ToDateTime();
    }
    q.Close();
}

// Gives the latest reduction date for each ECF, limited to the company when its code is known and
// over every company otherwise. Errors here are not caught locally, so LerStatus marks the
// database as not responding.
void Reducoes(TStatusLoja& s)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("N_VENDAS"));
    QString sql = QStringLiteral("select ECF_C.\"Numero do ECF\", max(ECF_C.\"Data\") from \":N_VENDAS:ECF_C\"");
    if (!Sys_.Codigo_da_Empresa.isEmpty())
        sql += QStringLiteral(" where ECF_C.\"Codigo da Empresa\" = :pEmpresa");
    sql += QStringLiteral(" group by ECF_C.\"Numero do ECF\" order by ECF_C.\"Numero do ECF\"");
    q.SQL().Add(sql);
    if (!Sys_.Codigo_da_Empresa.isEmpty())
        q.ParamByName(QStringLiteral("pEmpresa")).SetAsString(Sys_.Codigo_da_Empresa);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        s.Reducoes.append({FormataTexto(q.AsString(0), 2, u'N'), q.AsDateTime(1).ToDate()});
    q.Close();
}

// Counts the files matching Mascara directly in `pasta`, hidden files included, without descending
// into subfolders.
int ContaCupons(const QString& pasta)
{
    return int(QDir(pasta).entryList({QString::fromLatin1(TNucleoTeskVado::Mascara)}, QDir::Files | QDir::Hidden).size());
}

void Pastas(TStatusLoja& s, const QString& diretorio)
{
    // `Aguardando` counts the matching files in ONLINE. MaisAntigoSeg keeps the largest age in
    // seconds, so files modified 90 s and 30 s ago give 90.
    const QString online = TVigiaOnline::PastaOnline(diretorio) + u'/';
    const QDateTime agora = QDateTime::currentDateTime();
    const QFileInfoList arquivos =
        QDir(online).entryInfoList({QString::fromLatin1(TNucleoTeskVado::Mascara)}, QDir::Files | QDir::Hidden);
    s.Aguardando = int(arquivos.size());
    for (const QFileInfo& f : arquivos)
        s.MaisAntigoSeg = std::max(s.MaisAntigoSeg, f.lastModified().secsTo(agora));

    // One claim folder per importing process.
    QDirIterator estacoes(DiarioImportacao::PastaReservas(online), QDir::Dirs | QDir::NoDotAndDotDot);
    while (estacoes.hasNext())
        s.Reservados += ContaCupons(estacoes.next());

    // Dropping "ONLINE/" from the end gives the monitored folder again, with its separator.
    const QString dir = online.chopped(QStringLiteral("ONLINE/").size());
    // Only the coupon files count, not their companions nor their reason files.
    for (const TArquivoRejeitado& r : Rejeitados::Lista(dir))
        ++s.Rejeitados[r.Motivo.Tipo == TTipoRejeicao::Desconhecido ? QString::fromLatin1(MotivoDesconhecido)
                                                                    : MotivoRejeicao::Codigo(r.Motivo.Tipo)];
    s.RemessasAguardando = RemessaPendente::Aguardando(dir);
}

// The warnings in report order: missing places first, then database or configuration, delay,
// rejects and shipments.
void Atencao(TStatusLoja& s)
{
    if (!s.Unidade.Existe)
        s.Atencao << QStringLiteral("unidade de dados inexistente: %1").arg(s.Unidade.Caminho);
    if (!s.Ini.Existe)
        s.Atencao << QStringLiteral("arquivo de configuração inexistente: %1").arg(s.Ini.Caminho);
    if (!s.Pasta.Existe)
        s.Atencao << QStringLiteral("pasta monitorada inexistente: %1").arg(s.Pasta.Caminho);
    // The database warning appears only when the drive exists, since a missing drive already has
    // its own line. "não configurado" appears only when the database answered.
    if (s.Unidade.Existe && !s.BancoResponde)
        s.Atencao << QStringLiteral("o banco de dados não responde");
    else if (s.BancoResponde && !s.Configurado)
        s.Atencao << QStringLiteral("monitoramento não configurado");
    // The delay limit is the larger of AtrasoMinimoSeg and IntervalosAtraso intervals converted to
    // seconds. For example, N intervals of 20000 ms allow N·20 s unless the minimum is larger.
    const qint64 limite = std::max<qint64>(AtrasoMinimoSeg, qint64(IntervalosAtraso) * s.IntervaloMs / 1000);
    if (s.MaisAntigoSeg > limite)
        s.Atencao << QStringLiteral("arquivo aguardando em ONLINE há %1 s").arg(s.MaisAntigoSeg);
    if (const int n = s.TotalRejeitados())
        s.Atencao << QStringLiteral("%1 arquivo(s) rejeitado(s)").arg(n);
    if (s.RemessasAguardando > 0)
        s.Atencao << QStringLiteral("%1 remessa(s) aguardando entrega ao Ruxo").arg(s.RemessasAguardando);
}

QString Local(const TStatusLoja::TLocal& l)
{
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(l.Caminho),
                                         l.Existe ? QStringLiteral("ok") : QStringLiteral("inexistente"));
}

}  // namespace

TStatusLoja LerStatus(const TOpcoesGerais& opcoes)
{
    TStatusLoja s;
    // The same file `monitorar` reads.
    s.Ini.Caminho = opcoes.Ini.isEmpty() ? DiretorioAplicacao() + QStringLiteral("teskvado.ini") : opcoes.Ini;
    s.Ini.Existe = QFileInfo(s.Ini.Caminho).isFile();
    DefinirArquivoIni(s.Ini.Caminho);
    s.Pasta.Caminho = LerIni(Secao, QStringLiteral("MONITORAR"), QString());
    s.Pasta.Existe = !s.Pasta.Caminho.isEmpty() && QFileInfo(s.Pasta.Caminho).isDir();
    s.IntervaloMs = LerIni(Secao, QStringLiteral("INTERVALO"), QString()).trimmed().toInt();
    s.Unidade.Caminho = RaizPedida(opcoes.Dados);
    s.Unidade.Existe = QFileInfo(s.Unidade.Caminho).isDir();

    // The port and the log must be in place before start-up runs. They are destroyed in reverse
    // order after everything else has finished.
    TUIStatus porta;
    TPortaTemporaria usaPorta(&porta);
    TLogTemporario log;
    if (s.Unidade.Existe) {
        try {
            TInicioPrograma inicio(opcoes.Dados);
            // When start-up left Sys_.Fechar set, it refused. Its collected messages, joined by
            // spaces, become the error, and BancoResponde stays false.
            if (Sys_.Fechar) {
                s.ErroBanco = porta.Mensagens.join(u' ');
            } else {
                Sessao(s, log);
                UltimaImportacao(s);
                Reducoes(s);
            }
        } catch (const std::exception& e) {
            // Whatever look-up failed, the database is not fit to import into.
            s.BancoResponde = false;
            s.ErroBanco = MensagemDe(e);
        }
    }
    // The folder counts are taken even when the database failed, since they need only the file
    // system.
    if (s.Pasta.Existe)
        Pastas(s, s.Pasta.Caminho);
    Atencao(s);
    return s;
}

QString StatusTexto(const TStatusLoja& s)
{
    QString t;
    // Each label with its colon is padded to 31 characters, then a space and the value, so the
    // values line up in one column.
    const auto linha = [&t](const QString& rotulo, const QString& valor) {
        t += (rotulo + u':').leftJustified(31, u' ') + u' ' + valor + u'\n';
    };
    linha(QStringLiteral("Unidade de dados"), Local(s.Unidade));
    linha(QStringLiteral("Configuração"), Local(s.Ini));
    linha(QStringLiteral("Pasta monitorada"),
          s.Pasta.Caminho.isEmpty() ? QStringLiteral("não informada (MONITORAR)") : Local(s.Pasta));
    if (s.BancoResponde)
        linha(QStringLiteral("Banco de dados"), QStringLiteral("respondendo (consulta em %1 ms)").arg(s.ConsultaMs, 0, 'f', 1));
    else
        linha(QStringLiteral("Banco de dados"), QStringLiteral("sem resposta: %1").arg(s.ErroBanco));
    // The reasons are listed only when the database answered and the session was not configured.
    if (!s.BancoResponde)
        linha(QStringLiteral("Monitoramento"), QStringLiteral("não verificado (sem banco de dados)"));
    else if (s.Configurado)
        linha(QStringLiteral("Monitoramento"), QStringLiteral("configurado (intervalo %1 ms)").arg(s.IntervaloMs));
    else {
        linha(QStringLiteral("Monitoramento"), QStringLiteral("não configurado:"));
        for (const QString& m : s.Motivos)
            t += QStringLiteral("  - ") + m + u'\n';
    }
    QString aguardando = QString::number(s.Aguardando);
    if (s.Aguardando > 0)
        aguardando += QStringLiteral(" (o mais antigo há %1 s)").arg(s.MaisAntigoSeg);
    linha(QStringLiteral("Arquivos aguardando em ONLINE"), aguardando);
    linha(QStringLiteral("Arquivos em importação"), QString::number(s.Reservados));
    QString rejeitados = QString::number(s.TotalRejeitados());
    QStringList porMotivo;
    for (auto i = s.Rejeitados.cbegin(); i != s.Rejeitados.cend(); ++i)
        porMotivo << QStringLiteral("%1: %2").arg(i.key()).arg(i.value());
    if (!porMotivo.isEmpty())
        rejeitados += QStringLiteral(" (") + porMotivo.join(QStringLiteral("; ")) + u')';
    linha(QStringLiteral("Arquivos rejeitados"), rejeitados);
    linha(QStringLiteral("Remessas aguardando"), QString::number(s.RemessasAguardando));
    linha(QStringLiteral("Última importação"),
          s.UltimaImportacao.isValid()
              ? QStringLiteral("%1, arquivo %2")
                    .arg(s.UltimaImportacao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), s.UltimoArquivo)
              : QStringLiteral("nenhuma"));
    if (s.Reducoes.isEmpty())
        linha(QStringLiteral("Última redução Z"), QStringLiteral("nenhuma"));
    // One line for each ECF, every one under the same label; when there are none, the single line
    // reads "nenhuma".
    for (const auto& r : s.Reducoes)
        linha(QStringLiteral("Última redução Z"),
              QStringLiteral("ECF %1 em %2").arg(r.ECF, r.Data.toString(QStringLiteral("dd/MM/yyyy"))));
    if (s.Atencao.isEmpty()) {
        linha(QStringLiteral("Situação"), QStringLiteral("ok"));
    } else {
        linha(QStringLiteral("Situação"), QStringLiteral("requer atenção:"));
        for (const QString& a : s.Atencao)
            t += QStringLiteral("  - ") + a + u'\n';
    }
    return t;
}

// Mirrors the text report. "configurado" is false whenever the database did not answer. The key
// "consulta_ms" appears only when it answered and "erro" only when it did not. "mais_antigo_s"
// appears only when files are waiting, and "ultima_importacao" is null when no import was found.
QByteArray StatusJson(const TStatusLoja& s)
{
    const auto local = [](const TStatusLoja::TLocal& l) {
        return QJsonObject{{"caminho", l.Caminho}, {"existe", l.Existe}};
    };
    QJsonObject unidade = local(s.Unidade);
    QJsonObject banco{{"responde", s.BancoResponde}};
    if (s.BancoResponde)
        banco.insert("consulta_ms", s.ConsultaMs);
    else
        banco.insert("erro", s.ErroBanco);
    QJsonObject monitoramento{{"verificado", s.BancoResponde},
                              {"configurado", s.BancoResponde && s.Configurado},
                              {"intervalo_ms", s.IntervaloMs},
                              {"motivos", QJsonArray::fromStringList(s.Motivos)}};
    QJsonObject porMotivo;
    for (auto i = s.Rejeitados.cbegin(); i != s.Rejeitados.cend(); ++i)
        porMotivo.insert(i.key(), i.value());
    QJsonValue ultima = QJsonValue::Null;
    if (s.UltimaImportacao.isValid())
        ultima = QJsonObject{{"data", s.UltimaImportacao.toString(Qt::ISODate)}, {"arquivo", s.UltimoArquivo}};
    QJsonArray reducoes;
    for (const auto& r : s.Reducoes)
        reducoes.append(QJsonObject{{"ecf", r.ECF}, {"data", r.Data.toString(Qt::ISODate)}});
    QJsonObject online{{"aguardando", s.Aguardando}};
    if (s.Aguardando > 0)
        online.insert("mais_antigo_s", s.MaisAntigoSeg);
    const QJsonObject raiz{
        {"situacao", s.Atencao.isEmpty() ? "ok" : "atencao"},
        {"atencao", QJsonArray::fromStringList(s.Atencao)},
        {"unidade", unidade},
        {"configuracao", local(s.Ini)},
        {"pasta_monitorada", local(s.Pasta)},
        {"banco", banco},
        {"monitoramento", monitoramento},
        {"online", online},
        {"em_importacao", s.Reservados},
        {"rejeitados", QJsonObject{{"total", s.TotalRejeitados()}, {"por_motivo", porMotivo}}},
        {"remessas_aguardando", s.RemessasAguardando},
        {"ultima_importacao", ultima},
        {"reducoes_z", reducoes},
    };
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}
