// The stock, the documents and their item rows must not depend on how Ruxo groups coupons into
// files, nor on whether the files of one tick go in one batch or one by one. Each sequence below
// is worked by hand once and imported under every grouping into consecutive files.

#include "AmbienteImportacao.h"

#include <QFileInfo>

namespace {

using namespace TesteImportacao;

// Item A is 000001 (100 in stock), B is 000002 (50) in the demo company.
struct TItemCaso
{
    const char* Codigo;
    const char* Quantidade;
    bool Cancelado = false;  // at the till
};

struct TCupomCaso
{
    int Numero;
    bool Cancelado;
    std::vector<TItemCaso> Itens;
};

struct TDocumentoEsperado
{
    const char* Numero;
    const char* Situacao;
    const char* Itens;  // "item:situação" of its rows in item order, e.g. "1:,2:C"
};

struct TSequencia
{
    const char* Nome;
    std::vector<TCupomCaso> Cupons;
    const char* SaldoA;
    const char* SaldoB;
    std::vector<TDocumentoEsperado> Documentos;
};

const std::vector<TSequencia>& Sequencias()
{
    static const std::vector<TSequencia> s = {
        // A = 100 − 2 − 1 + 2; B = 50 − 4: items cancelled at the till never left the stock, so the
        // cancellation of 3001 gives back only A ×2.
        {"CancelamentoDepoisDeOutroCupom",
         {{3001, false, {{"000001", "2"}, {"000002", "1", true}}},
          {3002, false, {{"000001", "1"}, {"000002", "3", true}}},
          {3001, true, {{"000001", "2", true}, {"000002", "1", true}}},
          {3003, false, {{"000002", "4"}}}},
         "99", "46",
         {{"003001", "C", "1:"}, {"003002", "", "1:"}, {"003003", "", "1:"}}},
        // Sent twice, cancelled, sent again: the sale takes once and the cancellation gives back once.
        {"CupomReenviadoECancelado",
         {{3001, false, {{"000001", "2"}, {"000002", "5"}}},
          {3001, false, {{"000001", "2"}, {"000002", "5"}}},
          {3001, true, {{"000001", "2", true}, {"000002", "5", true}}},
          {3001, false, {{"000001", "2"}, {"000002", "5"}}}},
         "100", "50",
         {{"003001", "C", "1:,2:"}}},
        // The cancellation comes before its sale: a cancelled document that took nothing, and a
        // late sale that finds it and moves nothing.
        {"CancelamentoAntesDaVenda",
         {{3005, true, {{"000001", "3", true}, {"000002", "1", true}}},
          {3005, false, {{"000001", "3"}, {"000002", "1"}}},
          {3006, false, {{"000002", "2"}}}},
         "100", "48",
         {{"003005", "C", "1:C,2:C"}, {"003006", "", "1:"}}},
        // Two coupons with till cancellations, both cancelled afterwards: everything comes back,
        // whatever the store of cancelled items held when each cancellation arrived.
        {"DoisCancelamentosCruzados",
         {{3010, false, {{"000001", "5"}, {"000002", "2"}}},
          {3011, false, {{"000002", "1", true}, {"000002", "3"}}},
          {3010, true, {{"000001", "5", true}, {"000002", "2", true}}},
          {3011, true, {{"000002", "1", true}, {"000002", "3", true}}}},
         "100", "50",
         {{"003010", "C", "1:,2:"}, {"003011", "C", "2:"}}},
    };
    return s;
}

// Every way of cutting n coupons into consecutive files, as the sizes of the files.
std::vector<std::vector<int>> Agrupamentos(int n)
{
    std::vector<std::vector<int>> r;
    for (unsigned cortes = 0; cortes < (1u << (n - 1)); ++cortes) {
        std::vector<int> tamanhos{1};
        for (int i = 0; i < n - 1; ++i) {
            if (cortes & (1u << i))
                tamanhos.push_back(1);
            else
                ++tamanhos.back();
        }
        r.push_back(tamanhos);
    }
    return r;
}

struct TCaso
{
    int Sequencia;
    std::vector<int> Arquivos;
    bool Lote;  // the files of the grouping as one tick's batch
};

std::vector<TCaso> Casos()
{
    std::vector<TCaso> r;
    for (int s = 0; s < int(Sequencias().size()); ++s)
        for (const auto& g : Agrupamentos(int(Sequencias()[size_t(s)].Cupons.size())))
            for (bool lote : {false, true})
                if (!lote || g.size() > 1)
                    r.push_back({s, g, lote});
    return r;
}

std::string NomeCaso(const ::testing::TestParamInfo<TCaso>& info)
{
    std::string nome = Sequencias()[size_t(info.param.Sequencia)].Nome;
    nome += info.param.Lote ? "_Lote" : "_UmAUm";
    for (int t : info.param.Arquivos)
        nome += '_' + std::to_string(t);
    return nome;
}

class EstoqueAgrupado : public Importacao, public ::testing::WithParamInterface<TCaso>
{
protected:
    // The lines of one coupon as Ruxo writes them: the header, its items, one payment.
    void Acrescenta(TArquivoCupons& f, const TCupomCaso& c)
    {
        TReg_011 cupom = Cupom(c.Numero, "10");
        if (c.Cancelado)
            cupom.Cancelado = QStringLiteral("C");
        f << cupom;
        int ordem = 0;
        for (const TItemCaso& i : c.Itens) {
            TReg_012 item = Item(c.Numero, ++ordem, i.Codigo, i.Quantidade, "1");
            if (c.Cancelado || i.Cancelado)
                item.Cancelado = QStringLiteral("C");
            f << item;
        }
        f << Pagto(c.Numero, 1, "10");
    }

    QString ItensDoDocumento(const char* numero)
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("N_VENDAS"));
        q.SQL().Add(QStringLiteral("select \"Item do Documento\", \"Situacao_Item\" from \":N_VENDAS:NOTAI\" "
                                   "where \"Numero do Documento\" = '%1' order by \"Item do Documento\"")
                        .arg(QString::fromLatin1(numero)));
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.Value(0).toString() + u':' + q.Value(1).toString();
        return r.join(u',');
    }
};

TEST_P(EstoqueAgrupado, MesmoResultadoEmQualquerAgrupamento)
{
    const TSequencia& seq = Sequencias()[size_t(GetParam().Sequencia)];
    QStringList nomes;
    size_t proximo = 0;
    for (int tamanho : GetParam().Arquivos) {
        TArquivoCupons f;
        for (int k = 0; k < tamanho; ++k)
            Acrescenta(f, seq.Cupons[proximo++]);
        nomes << QStringLiteral("%1.S01").arg(4001 + nomes.size(), 8, 10, QChar(u'0'));
        Deposita(nomes.back(), f.Linhas);
        if (!GetParam().Lote)
            Importa(nomes.back());
    }
    if (GetParam().Lote)
        ImportaLote(nomes);

    EXPECT_TRUE(Arquivos(QStringLiteral("ONLINE")).isEmpty()) << Arquivos(QStringLiteral("ONLINE")).join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("ONLINE/REJEITADOS")));
    EXPECT_EQ(Saldo("000001"), C(seq.SaldoA));
    EXPECT_EQ(Saldo("000002"), C(seq.SaldoB));
    EXPECT_EQ(Conta("NOTAC"), int(seq.Documentos.size()));
    // One instalment per document: a coupon met twice in a file must not lend its payment lines
    // to the other.
    EXPECT_EQ(Conta("NOTAV"), int(seq.Documentos.size()));
    for (const TDocumentoEsperado& d : seq.Documentos) {
        SCOPED_TRACE(d.Numero);
        EXPECT_EQ(Documento(d.Numero)->Situacao, QString::fromLatin1(d.Situacao));
        EXPECT_EQ(ItensDoDocumento(d.Numero), QString::fromLatin1(d.Itens));
    }
}

INSTANTIATE_TEST_SUITE_P(Sequencias, EstoqueAgrupado, ::testing::ValuesIn(Casos()), NomeCaso);

// Ruxo hears the balance of every line it sent, also of a coupon that moved nothing.
TEST_F(Importacao, TodaLinhaTemSeuSaldoNaRemessa)
{
    TArquivoCupons f;
    f << Cupom(101, "20") << Item(101, 1, "000001", "2", "10") << Item(101, 2, "000002", "1", "10") << Pagto(101, 1, "20");
    Deposita(QStringLiteral("00004001.S01"), f.Linhas);
    Importa(QStringLiteral("00004001.S01"));
    Deposita(QStringLiteral("00004002.S01"), f.Linhas);
    Importa(QStringLiteral("00004002.S01"));

    QFile rm(Dir + QStringLiteral("REMESSA/RM000002.R"));
    ASSERT_TRUE(rm.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = rm.readAll().split('\n');
    QList<QByteArray> estoque;
    for (const QByteArray& l : linhas)
        if (l.startsWith("035"))
            estoque << l.trimmed();
    ASSERT_EQ(estoque.size(), 2);
    TReg_035 a, b;
    Ruxo::LerLinha(estoque[0], a);
    Ruxo::LerLinha(estoque[1], b);
    EXPECT_EQ(a.Codigo_do_produto.trimmed(), QStringLiteral("000001"));
    EXPECT_EQ(a.Quantidade_em_estoque, Currency(98));
    EXPECT_EQ(b.Codigo_do_produto.trimmed(), QStringLiteral("000002"));
    EXPECT_EQ(b.Quantidade_em_estoque, Currency(49));
}

// A document edited by hand down to no item rows: cancelled all the same, named in the log, and
// no stock moves.
TEST_F(Importacao, CancelamentoDeDocumentoSemItens)
{
    TArquivoCupons vivo;
    vivo << Cupom(101, "20") << Item(101, 1, "000001", "2", "10") << Pagto(101, 1, "20");
    Deposita(QStringLiteral("00004001.S01"), vivo.Linhas);
    Importa(QStringLiteral("00004001.S01"));
    ASSERT_EQ(Saldo("000001"), Currency(98));
    ExecutaSQL(QStringLiteral("N_VENDAS"), QStringLiteral("delete from \":N_VENDAS:NOTAI\""));

    TArquivoCupons cancelado;
    cancelado << Cancelado(Cupom(101, "20")) << Cancelado(Item(101, 1, "000001", "2", "10")) << Pagto(101, 1, "20");
    Deposita(QStringLiteral("00004002.S01"), cancelado.Linhas);
    Importa(QStringLiteral("00004002.S01"));

    EXPECT_EQ(Documento("000101")->Situacao, QStringLiteral("C"));
    EXPECT_EQ(Saldo("000001"), Currency(98));
    EXPECT_TRUE(LogTem(QStringLiteral("Documento 000101 série X101 cancelado sem itens no ERP")));
}


// A printer restarted a hundred times or more: its coupons carry the series its day-closing rows
// carry, the counter cut to its first two digits in both.
TEST_F(Importacao, SerieDeContadorDeTresDigitos)
{
    ExecutaSQL(QStringLiteral("N_VENDAS"), QStringLiteral("update \":N_VENDAS:ECF_C\" set \"Reinicio Operacao\" = '123'"));
    Sys_.Numero_do_CRO.clear();
    TArquivoCupons f;
    f << Cupom(101, "20") << Item(101, 1, "000001", "2", "10") << Pagto(101, 1, "20");
    Deposita(QStringLiteral("00004001.S01"), f.Linhas);
    Importa(QStringLiteral("00004001.S01"));

    EXPECT_EQ(Sys_.Numero_do_CRO, QStringLiteral("12"));
    TVEN_NOTACController c;
    EXPECT_FALSE(c.daoNOTAC->Busca({"Codigo da Empresa", "Numero do Documento", "Serie do Documento"},
                                   {QStringLiteral("0001"), QStringLiteral("000101"), QStringLiteral("X112")})
                     ->Codigo_da_Empresa.isEmpty());
}


// A customer's name typed into the ERP longer than the document's column (an ERP whose column was
// widened by hand): the file is refused with a line naming the table, the column and the coupon,
// rather than a document holding a name cut short.
TEST_F(Importacao, TextoLongoDemaisRecusaOArquivo)
{
    const QString longo(300, u'N');
    if (TUnidadeTeste::EmPostgres())
        Gatilho(QStringLiteral("CADASTRO"),
                QStringLiteral("ALTER TABLE \"N_CADASTRO\".\"DESTINAT\" ALTER COLUMN \"Razao Social\" TYPE VARCHAR(400); "
                               "UPDATE \"N_CADASTRO\".\"DESTINAT\" SET \"Razao Social\" = '%1'")
                    .arg(longo));
    else
        Gatilho(QStringLiteral("CADASTRO"), QStringLiteral("UPDATE DESTINAT SET \"Razao Social\" = '%1'").arg(longo));

    TArquivoCupons f;
    f << Cupom(101, "20") << Item(101, 1, "000001", "2", "10") << Pagto(101, 1, "20");
    Deposita(QStringLiteral("00004001.S01"), f.Linhas);
    Importa(QStringLiteral("00004001.S01"));

    EXPECT_EQ(Conta("NOTAC"), 0);
    EXPECT_EQ(Saldo("000001"), Currency(100));
    EXPECT_TRUE(QFileInfo::exists(Dir + QStringLiteral("ONLINE/REJEITADOS/00004001.S01")));
    bool nomeado = false;
    for (const QString& l : Log.LtLog())
        nomeado = nomeado || (l.contains(QStringLiteral("cupom 101")) && l.contains(QStringLiteral("\"Razao Social\"")) &&
                              l.contains(QStringLiteral("NOTAC")) && l.contains(QStringLiteral("300 caracteres")));
    EXPECT_TRUE(nomeado) << Log.LtLog().join(u'\n').toStdString();
}

}  // namespace
