#include "support/uCp1252.h"
#include "exchange/uRuxo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test starts with an empty REMESSA inside its own temporary folder, so the first shipment
// name is RM000001.R.
class Remessa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QDir(FDir.path()).mkpath(QStringLiteral("REMESSA"));
    }
    QString Caminho(const QString& relativo) const { return FDir.path() + u'/' + relativo; }

    // The CNPJ goes in with punctuation, but the header line carries only its 14 digits. Horario
    // holds only a time, on TDateTime's base day.
    void Cabecalho(TRemessa& r)
    {
        r.Reg_001.CNPJ = QStringLiteral("12.345.678/0001-95");
        r.Reg_001.Data = TDateTime::Encode(2026, 3, 9);
        r.Reg_001.Horario = TDateTime::Encode(1899, 12, 30, 10, 4, 34);
        r.Reg_001.Especifico_para_o_PAF = 0;
    }

    QTemporaryDir FDir;
};

TEST_F(Remessa, EstoqueComDoisItensDaQuatroLinhas)
{
    TRuxo ruxo(FDir.path());
    TRemessa& r = *ruxo.Remessa();
    Cabecalho(r);
    TReg_035& a = r.Reg_035.Add();
    a.Codigo_do_produto = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25: keeps its first 20
    a.Quantidade_em_estoque = *Currency::Parse(u"1.5");
    a.Data = TDateTime::Encode(2026, 3, 9);
    a.Hora = TDateTime::Encode(1899, 12, 30, 10, 4, 34);
    TReg_035& b = r.Reg_035.Add();
    b.Codigo_do_produto = QStringLiteral("7891");
    b.Quantidade_em_estoque = *Currency::Parse(u"-2.25");
    b.Data = TDateTime::Encode(2026, 12, 31);
    b.Hora = TDateTime::Encode(1899, 12, 30, 23, 59, 59, 999);
    r.Reg_099.Registros = 2;
    r.Gerar(rm035);

    QFile f(Caminho(QStringLiteral("REMESSA/RM000001.R")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Traced from the values set: the 25-letter code is cut to 20 characters and "7891" is padded
    // with blanks to 20. Quantities take 13 columns with three implied decimals, so 1.5 gives
    // 0000000001500 and -2.25 gives 00000000-2250, the sign just before the digits. 23:59:59.999
    // is written 235959, the milliseconds dropped. The trailer is 099 followed by the count 2 in
    // ten digits.
    EXPECT_EQ(f.readAll(), QByteArray("00112345678000195REM090320261004340000009\r\n"
                                      "035ABCDEFGHIJKLMNOPQRST000000000150009032026100434\r\n"
                                      "0357891                00000000-225031122026235959\r\n"
                                      "0990000000002\r\n"));

    // A second Gerar writes the same body again into the next free name.
    r.Gerar(rm035);
    EXPECT_EQ(LerArquivoCp1252(Caminho(QStringLiteral("REMESSA/RM000002.R"))),
              LerArquivoCp1252(Caminho(QStringLiteral("REMESSA/RM000001.R"))));
}

// The first number no shipment holds, whatever else lies in the folder: names Ruxo took leave a
// gap that is used again, and look-alike names are not shipments.
TEST_F(Remessa, ProximoNomeLivreUsaOPrimeiroNumeroSemArquivo)
{
    // Only the exact upper-case pattern of RM, six digits and .R counts. The lower-case name, the
    // five-digit one, the .tmp one and the one with a sign are ignored, so with 1 and 3 taken the
    // first free number is 2.
    for (const char* nome : {"RM000001.R", "RM000003.R", "rm000002.r", "RM00002.R", "RM000002.R.tmp", "RM+00002.R"}) {
        QFile f(Caminho(QStringLiteral("REMESSA/") + QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TRuxo ruxo(FDir.path());
    QString nome;
    ruxo.Remessa()->Nome_Arquivo(nome);
    EXPECT_EQ(nome, Caminho(QStringLiteral("REMESSA/RM000002.R")));
    // Taking 2 and putting a folder at 4 leaves 5 as the first free number: 3 is a file, and an
    // entry of that name blocks it whether file or folder.
    QFile(nome).open(QIODevice::WriteOnly);
    // A folder of a shipment's name cannot be written over either.
    ASSERT_TRUE(QDir().mkpath(Caminho(QStringLiteral("REMESSA/RM000004.R"))));
    ruxo.Remessa()->Nome_Arquivo(nome);
    EXPECT_EQ(nome, Caminho(QStringLiteral("REMESSA/RM000005.R")));
}

// Shipments written in a row share one listing of REMESSA. A name another program wrote after
// that listing is neither written over nor lost: the shipment takes the next free one.
TEST_F(Remessa, NumeracaoCompartilhadaPulaONomeQueOutroProgramaGravou)
{
    TRuxo ruxo(FDir.path());
    TRemessa& r = *ruxo.Remessa();
    Cabecalho(r);
    r.Reg_099.Registros = 0;
    // Numeracao lists REMESSA once, and the Gerar calls that share it go on from that listing
    // without reading the folder again.
    TNumeracaoPasta numeracao = r.Numeracao();
    r.Gerar(rm035, numeracao);
    {
        QFile outro(Caminho(QStringLiteral("REMESSA/RM000002.R")));
        ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
        outro.write("de outra estacao");
    }
    // The shared listing would offer 2, which the other program has just written. Gerar finds it
    // taken and writes 3, and the next call writes 4.
    r.Gerar(rm035, numeracao);
    r.Gerar(rm035, numeracao);

    // Hidden entries are listed too, so a leftover hidden or temporary file would make this list
    // longer than the four names.
    const QStringList nomes = QDir(Caminho(QStringLiteral("REMESSA"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(nomes, (QStringList{"RM000001.R", "RM000002.R", "RM000003.R", "RM000004.R"}));
    QFile outro(Caminho(QStringLiteral("REMESSA/RM000002.R")));
    ASSERT_TRUE(outro.open(QIODevice::ReadOnly));
    EXPECT_EQ(outro.readAll(), QByteArray("de outra estacao"));
    // The last shipment, written after a skipped name, holds the same lines as the first.
    EXPECT_EQ(LerArquivoCp1252(Caminho(QStringLiteral("REMESSA/RM000004.R"))),
              LerArquivoCp1252(Caminho(QStringLiteral("REMESSA/RM000001.R"))));
}

// Writing and reading back records 020 and 035 must return each field as it went in. The
// exceptions are CNPJ and Inscricao_Estadual, which come back as digits only.
TEST_F(Remessa, LinhasGravadasVoltamPeloLeitor)
{
    TRuxo ruxo(FDir.path());
    TRemessa& r = *ruxo.Remessa();
    Cabecalho(r);
    r.Reg_001.Especifico_para_o_PAF = 12;
    TReg_020& p = r.Reg_020.Add();
    p.Data = TDateTime::Encode(2026, 7, 4);
    p.Codigo_do_produto = QStringLiteral("PÃO");
    p.Descricao_Produto = QStringLiteral("PÃO DE QUEIJO");
    p.Quantidade = *Currency::Parse(u"12.345");
    p.Valor_do_Produto = *Currency::Parse(u"9.99");
    p.Codigo_de_Posse = QStringLiteral("P");
    p.CNPJ = QStringLiteral("12.345.678/0001-95");
    p.Inscricao_Estadual = QStringLiteral("110.042.490.114");
    p.UF = QStringLiteral("SP");
    p.Unidade = QStringLiteral("KG");
    r.Reg_099.Registros = 1;
    r.Gerar(rm020);

    const QStringList linhas = LerArquivoCp1252(Caminho(QStringLiteral("REMESSA/RM000001.R")));
    ASSERT_EQ(linhas.size(), 3);
    // LerArquivoCp1252 returns lines without their CR LF, so 131 is the width of the 020 record
    // itself.
    EXPECT_EQ(linhas[1].size(), 131);
    TReg_001 cab;
    Ruxo::LerLinha(linhas[0], cab);
    EXPECT_EQ(cab.CNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(cab.Data, r.Reg_001.Data);
    EXPECT_EQ(cab.Horario, r.Reg_001.Horario);
    EXPECT_EQ(cab.Especifico_para_o_PAF, 12);
    TReg_020 lido;
    Ruxo::LerLinha(linhas[1], lido);
    EXPECT_EQ(lido.Data, p.Data);
    EXPECT_EQ(lido.Codigo_do_produto, p.Codigo_do_produto);
    EXPECT_EQ(lido.Descricao_Produto, p.Descricao_Produto);
    EXPECT_EQ(lido.Quantidade, p.Quantidade);
    EXPECT_EQ(lido.Valor_do_Produto, p.Valor_do_Produto);
    EXPECT_EQ(lido.Codigo_de_Posse, p.Codigo_de_Posse);
    EXPECT_EQ(lido.CNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(lido.Inscricao_Estadual, QStringLiteral("110042490114"));
    EXPECT_EQ(lido.UF, p.UF);
    EXPECT_EQ(lido.Unidade, p.Unidade);
    EXPECT_EQ(linhas[1].mid(98, 14), QStringLiteral("12345678000195"));  // as N(14), not X(14)

    TReg_035 e;
    e.Codigo_do_produto = QStringLiteral("X1");
    // Three decimals survive the round trip, matching the three implied decimals of the 035
    // quantity column.
    e.Quantidade_em_estoque = *Currency::Parse(u"1234.567");
    e.Data = TDateTime::Encode(2026, 1, 2);
    e.Hora = TDateTime::Encode(1899, 12, 30, 3, 4, 5);
    r.Reg_035.Add() = e;
    r.Gerar(rm035);
    TReg_035 e2;
    Ruxo::LerLinha(LerArquivoCp1252(Caminho(QStringLiteral("REMESSA/RM000002.R")))[1], e2);
    EXPECT_EQ(e2.Codigo_do_produto, e.Codigo_do_produto);
    EXPECT_EQ(e2.Quantidade_em_estoque, e.Quantidade_em_estoque);
    EXPECT_EQ(e2.Data, e.Data);
    EXPECT_EQ(e2.Hora, e.Hora);
}

// Lines go to the file's bytes without a text in between; a text outside ASCII must come out as
// the code page writes it, even a character it lacks and a surrogate pair that the cut of one
// field and the start of the next put side by side (one "?" for the pair, so that line is short).
TEST_F(Remessa, TextoForaDoAsciiSaiComoAPaginaDeCodigoOEscreve)
{
    TRuxo ruxo(FDir.path());
    TRemessa& r = *ruxo.Remessa();
    Cabecalho(r);
    TReg_020& a = r.Reg_020.Add();
    a.Codigo_do_produto = QStringLiteral("PÃO€");
    a.Descricao_Produto = QStringLiteral("MAÇÃ ✓");
    TReg_020& b = r.Reg_020.Add();
    // The code field is 20 wide, so the emoji's high surrogate is its 20th character and the low
    // half is cut off. The description then starts with a lone low surrogate, and the two halves
    // meet in the line and are written as one "?".
    b.Codigo_do_produto = QString(19, u'A') + QStringLiteral("😀");  // cut after the pair's first half
    b.Descricao_Produto = QString(QChar(0xDE00)) + QStringLiteral("Z");
    TReg_020& c = r.Reg_020.Add();
    c.Codigo_do_produto = QStringLiteral("ASCII");
    r.Reg_099.Registros = 3;

    // Conteudo returns the bytes without writing a file. Splitting on LF leaves a CR on every line
    // and an empty piece after the last LF, so header, three bodies, trailer and that piece make
    // six.
    const QList<QByteArray> linhas = r.Conteudo(rm020).split('\n');
    ASSERT_EQ(linhas.size(), 6);
    // The code field starts at offset 11 and the description at 31. Ã, Ç and the euro sign come
    // out as single CP1252 bytes, and the check mark, which CP1252 lacks, comes out as "?".
    EXPECT_EQ(linhas[1].mid(11, 26), QByteArray("P\xC3O\x80                MA\xC7\xC3 ?"));
    EXPECT_EQ(linhas[1].size(), TReg_020::Tamanho + 1);
    EXPECT_EQ(linhas[2].mid(11, 22), QByteArray("AAAAAAAAAAAAAAAAAAA?Z "));
    // Two UTF-16 units became one byte, so this line is one shorter than Tamanho plus its CR.
    EXPECT_EQ(linhas[2].size(), TReg_020::Tamanho);
    // Each body line is exactly the encoding of what GerarLinha gives for its record, so Conteudo
    // adds nothing but the line end.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(linhas[i], CodificaCp1252(Ruxo::GerarLinha(r.Reg_020.Items(i - 1))) + '\r') << i;
}

// rm031 writes no body even with 035 and 020 records queued. Only the header and the trailer are
// written, and the trailer's count is whatever Reg_099.Registros holds.
TEST_F(Remessa, TiposSemCorpoDaoSoCabecalhoERodape)
{
    TRuxo ruxo(FDir.path());
    TRemessa& r = *ruxo.Remessa();
    Cabecalho(r);
    r.Reg_035.Add().Codigo_do_produto = QStringLiteral("NAO VAI");
    r.Reg_020.Add().Codigo_do_produto = QStringLiteral("NAO VAI");
    r.Reg_099.Registros = 0;
    r.Gerar(rm031);
    EXPECT_EQ(LerArquivoCp1252(Caminho(QStringLiteral("REMESSA/RM000001.R"))),
              (QStringList{"00112345678000195REM090320261004340000009", "0990000000000"}));
}

TEST_F(Remessa, NumeracaoESemPasta)
{
    // One existing shipment makes Nome_Arquivo offer RM000002.R.
    GravarArquivoCp1252(Caminho(QStringLiteral("REMESSA/RM000001.R")), {QStringLiteral("x")});
    TRuxo ruxo(FDir.path());
    QString nome;
    ruxo.Remessa()->Nome_Arquivo(nome);
    EXPECT_EQ(nome, Caminho(QStringLiteral("REMESSA/RM000002.R")));

    // With REMESSA gone, Gerar throws EInOutError naming the folder and does not create it again.
    QDir(Caminho(QStringLiteral("REMESSA"))).removeRecursively();
    try {
        ruxo.Remessa()->Gerar(rm035);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("REMESSA"))) << e.what();
    }
    EXPECT_FALSE(QDir(Caminho(QStringLiteral("REMESSA"))).exists());
}

// A line counts only when it starts exactly with upper-case STATUS. The first field is compared
// after its quotes are removed, and the second also after its blanks are trimmed. A later STATUS
// line does not undo an earlier OK, STATUS with no second field is a message, a third field does
// not stop an OK, and OK only in a third field does not count. Status returns every line as read.
TEST_F(Remessa, StatusDoLogDeResposta)
{
    struct Caso
    {
        const char* nome;
        QStringList linhas;
        bool ok;
    };
    const Caso casos[] = {
        {"message then OK with blanks", {"Exportação concluída", "STATUS; OK "}, true},
        {"ERRO", {"STATUS;ERRO"}, false},
        {"lower case", {"status;ok", "Status;OK"}, false},
        {"quoted fields", {"\"STATUS\";\"OK\""}, true},
        {"blank before STATUS", {" STATUS;OK"}, false},
        {"later lines do not reset", {"STATUS;OK", "STATUS;ERRO"}, true},
        {"blank line and STATUS alone are messages", {"", "STATUS", "STATUS;OK;mais"}, true},
        {"OK in a third field", {"STATUS;;OK"}, false},
    };
    TRuxo ruxo(FDir.path());
    for (const Caso& c : casos) {
        const QString log = Caminho(QStringLiteral("RT000001.L01"));
        GravarArquivoCp1252(log, c.linhas);
        // ok starts as the opposite of the expected result, so each case shows Status setting the
        // flag rather than leaving it.
        bool ok = !c.ok;
        EXPECT_EQ(ruxo.Status(ok, log), c.linhas) << c.nome;
        EXPECT_EQ(ok, c.ok) << c.nome;
    }
    bool ok = true;
    // A missing log gives no lines and clears the flag.
    EXPECT_TRUE(ruxo.Status(ok, Caminho(QStringLiteral("nao-existe.L01"))).isEmpty());
    EXPECT_FALSE(ok);

    // A log from the test data folder, with a quoted message line and a line after STATUS.
    const QStringList doRuxo = ruxo.Status(ok, QStringLiteral(TV_DADOS_RUXO "/RT000001.L01"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(doRuxo, (QStringList{"\"Exportação concluída\";\"6 registros\"", "STATUS; OK ", "fim"}));
}

// CamposDoLog splits on semicolons outside quotes and removes the quotes. Trailing empty fields
// are kept, and an empty text has no fields at all.
TEST(CamposDoLog, AspasSaemEPontoEVirgulaDentroDelasFica)
{
    EXPECT_EQ(CamposDoLog(QStringLiteral("\"a;b\";c")), (QStringList{"a;b", "c"}));
    EXPECT_EQ(CamposDoLog(QStringLiteral("a;;")), (QStringList{"a", "", ""}));
    EXPECT_TRUE(CamposDoLog(QString()).isEmpty());
}

}  // namespace
