/*
 * Checks TRetorno. Ler reads a return file line by line and files each line by its three-digit
 * record code into Reg_001, the Reg_011 to Reg_018 collections or Reg_099; it skips other codes
 * and stops with an error naming the file and line. Item lines made by Gerar_Reg_012 feed the
 * reader, and data files are matched field by field against JSON dumps. Cancelled items of a
 * coupon not yet cancelled are kept in CANCELADOS/CANCELADOS.V, which every TRuxo on the folder
 * shares, so several readers in a row follow one coupon across files. Solicitacao writes request
 * files into RETORNO, and size limits keep huge files from being read whole.
 */
#include "support/uCp1252.h"
#include "support/uErros.h"
#include "support/uLog.h"
#include "exchange/uRuxo.h"
#include "support/uSha256.h"
#include "support/uSys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Path of a file in the test data folder; TV_DADOS_RUXO is pasted as a string literal before the
// slash.
QString Dados(const char* nome) { return QStringLiteral(TV_DADOS_RUXO "/") + QLatin1StringView(nome); }

class Retorno : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QDir(FDir.path()).mkpath(QStringLiteral("ONLINE"));
        QDir(FDir.path()).mkpath(QStringLiteral("RETORNO"));
        // Codigo_do_Cliente is global and the 0022 test sets it. Clearing it before and after each
        // test keeps every other test on the default layout.
        Sys_.Codigo_do_Cliente.clear();
    }
    void TearDown() override { Sys_.Codigo_do_Cliente.clear(); }

    QString Caminho(const QString& relativo) const { return FDir.path() + u'/' + relativo; }

    // Writes the lines into ONLINE through GravarArquivoCp1252 and returns the full path for Ler.
    QString Grava(const QString& nome, const QStringList& linhas)
    {
        const QString c = Caminho(QStringLiteral("ONLINE/") + nome);
        GravarArquivoCp1252(c, linhas);
        return c;
    }

    // Without a store file the answer is an empty list. This is how tests see a store that was
    // deleted once it became empty.
    QStringList Cancelados() const
    {
        const QString c = Caminho(QStringLiteral("CANCELADOS/CANCELADOS.V"));
        return QFile::exists(c) ? LerArquivoCp1252(c) : QStringList();
    }

    QTemporaryDir FDir;
};

// A coupon header with only what the cancelled-items check looks at.
QString Cupom(int numero, bool cancelado)
{
    // The 3-character code plus 658 blanks gives a 661-character line, and only the two numbers
    // and the flag are filled in.
    QString l = QStringLiteral("011") + QString(658, u' ');
    // Columns 3 to 12 get ten times the coupon number and 17 to 22 the number itself. These are
    // the values Item puts in PK_Cupom and Numero_do_Cupom, so items and coupon agree.
    l.replace(3, 10, Ruxo::GravarN(numero * 10, 10));
    l.replace(17, 6, Ruxo::GravarN(numero, 6));
    if (cancelado)
        l[249] = u'C';
    return l;
}

// Builds the item line with the writer itself, so the same arguments always give the same line.
// Store checks rely on this when they compare with a fresh call. Only Cancelado varies with the
// flag.
QString Item(TRetorno& r, int cupom, int ordem, bool cancelado)
{
    TReg_012 i;
    i.PK_Cupom = cupom * 10;
    i.Numero_do_ECF = 1;
    i.Numero_do_Cupom = cupom;
    i.Codigo_Produto = QStringLiteral("P%1").arg(ordem);
    i.Descricao_do_produto = QStringLiteral("PRODUTO %1").arg(ordem);
    i.Unidade = QStringLiteral("UN");
    i.Quantidade = Currency(ordem);
    i.Preco_de_venda = *Currency::Parse(u"2.5");
    i.Aliquota = Currency(18);
    i.Cancelado = cancelado ? QStringLiteral("C") : QString();
    i.Ordem_do_item = ordem;
    return r.Gerar_Reg_012(i);
}

// One "coupon/order" text per item in collection order, so a dropped or reordered item shows in
// one comparison.
QStringList Ordens(const TReg_012Collection& c)
{
    QStringList r;
    for (const TReg_012& i : c)
        r << QStringLiteral("%1/%2").arg(i.Numero_do_Cupom).arg(i.Ordem_do_item);
    return r;
}

template <class T>
void ConfereCampos(const T& reg, const QJsonObject& esperado, const QString& onde)
{
    // Fields coded S are not in the dump, so the JSON object must hold exactly the other fields; a
    // missing or extra key fails here.
    int legiveis = 0;
    for (const auto& c : T::Layout())
        legiveis += c.Codificacao != Ruxo::TCodificacao::S;
    EXPECT_EQ(esperado.size(), legiveis) << onde.toStdString();
    for (auto it = esperado.begin(); it != esperado.end(); ++it) {
        const auto* campo = Ruxo::CampoPorNome<T>(it.key());
        ASSERT_NE(campo, nullptr) << onde.toStdString() << " " << it.key().toStdString();
        const QVariant v = Ruxo::ValorDoCampo(reg, *campo);
        QString obtido;
        // Currency compares as text with four decimals. A D8 field compares as an ISO date and any
        // other TDateTime as hh:mm:ss, so only the part the field's coding keeps is compared.
        if (v.metaType() == QMetaType::fromType<Currency>())
            obtido = v.value<Currency>().ToString(4);
        else if (v.metaType() == QMetaType::fromType<TDateTime>())
            obtido = campo->Codificacao == Ruxo::TCodificacao::D8
                         ? v.value<TDateTime>().ToDate().toString(Qt::ISODate)
                         : v.value<TDateTime>().ToTime().toString(u"hh:mm:ss");
        else
            obtido = v.toString();
        // JSON numbers pass through toInt, which suits integer fields; any other value is compared
        // as the JSON string.
        const QString esp = it.value().isDouble() ? QString::number(it.value().toInt()) : it.value().toString();
        EXPECT_EQ(obtido, esp) << onde.toStdString() << " " << it.key().toStdString();
    }
}

void ConfereArquivo(const TRetorno& r, const QString& json)
{
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray registros = QJsonDocument::fromJson(f.readAll()).array();
    ASSERT_FALSE(registros.isEmpty());
    QMap<QString, int> vistos;
    for (const QJsonValue& v : registros) {
        const QString tipo = v[u"record"].toString();
        const QJsonObject campos = v[u"fields"].toObject();
        // The running count per record type is also the index in its collection, so the n-th 012
        // in the dump is matched against Reg_012.Items(n).
        const int i = vistos[tipo]++;
        const QString onde = tipo + u'#' + QString::number(i);
        if (tipo == u"001")
            ConfereCampos(r.Reg_001, campos, onde);
        else if (tipo == u"011")
            ConfereCampos(r.Reg_011.Items(i), campos, onde);
        else if (tipo == u"012")
            ConfereCampos(r.Reg_012.Items(i), campos, onde);
        else if (tipo == u"013")
            ConfereCampos(r.Reg_013.Items(i), campos, onde);
        else if (tipo == u"017")
            ConfereCampos(r.Reg_017.Items(i), campos, onde);
        else if (tipo == u"018")
            ConfereCampos(r.Reg_018.Items(i), campos, onde);
        else if (tipo == u"099")
            ConfereCampos(r.Reg_099, campos, onde);
        else
            ADD_FAILURE() << "unexpected record " << tipo.toStdString();
    }
    // The counts close the check: a record the reader filed but the dump lacks fails here. 001 and
    // 099 are single records and are not counted.
    EXPECT_EQ(vistos.value(QStringLiteral("011")), r.Reg_011.Count());
    EXPECT_EQ(vistos.value(QStringLiteral("012")), r.Reg_012.Count());
    EXPECT_EQ(vistos.value(QStringLiteral("013")), r.Reg_013.Count());
    EXPECT_EQ(vistos.value(QStringLiteral("017")), r.Reg_017.Count());
    EXPECT_EQ(vistos.value(QStringLiteral("018")), r.Reg_018.Count());
}

TEST_F(Retorno, ArquivosDoRuxoSaemCampoACampo)
{
    for (const char* nome : {"00004001.S01", "RT000001.S01"}) {
        TRuxo ruxo(FDir.path());
        ruxo.Retorno()->Ler(Dados(nome));
        SCOPED_TRACE(nome);
        ConfereArquivo(*ruxo.Retorno(), Dados(nome) + QStringLiteral(".json"));
    }
    // Direct looks at a few fields, so a layout pointing at the wrong member shows too.
    TRuxo ruxo(FDir.path());
    ruxo.Retorno()->Ler(Dados("00004001.S01"));
    const TReg_011& c = ruxo.Retorno()->Reg_011.Items(0);
    EXPECT_EQ(c.Numero_do_Cupom, 4001);
    EXPECT_EQ(c.Nome_cliente, QStringLiteral("TÊNIS NOME_CLIENTE"));
    EXPECT_EQ(c.Número_do_Docto_SG, QStringLiteral("FEIJÃO NÚMERO_D"));
    EXPECT_EQ(ruxo.Retorno()->Reg_012.Items(0).Quantidade, *Currency::Parse(u"13.694"));
    EXPECT_EQ(ruxo.Retorno()->Reg_001.Tipo_de_Arquivo(), QStringLiteral("RET"));
}

TEST_F(Retorno, NumeroDeSerieComDezenoveCaracteresParaOCliente0022)
{
    // A 376-character 017 line, blank except for a 20-character serial at column 269.
    QString l017 = QStringLiteral("017") + QString(373, u' ');
    l017.replace(269, 20, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    const QString arq = Grava(QStringLiteral("RT000009.S01"), {l017});
    // For client 0021 all 20 characters are kept; for 0022 the reader keeps 19 and drops the last.
    for (const auto& [cliente, serie] : {std::pair{"0021", "ABCDEFGHIJKLMNOPQRST"}, std::pair{"0022", "ABCDEFGHIJKLMNOPQRS"}}) {
        Sys_.Codigo_do_Cliente = QLatin1StringView(cliente);
        TRuxo ruxo(FDir.path());
        ruxo.Retorno()->Ler(arq);
        EXPECT_EQ(ruxo.Retorno()->Reg_017.Items(0).Numero_de_Serie_do_ECF, QLatin1StringView(serie)) << cliente;
    }
}

TEST_F(Retorno, DistribuiAsLinhasPorTipoEPulaOsOutros)
{
    TRuxo ruxo(FDir.path());
    TRetorno& r = *ruxo.Retorno();
    // A 013 line whose 13-digit value column holds 1500. It reads back as 15, with two implied
    // decimals.
    QString l013 = QStringLiteral("013") + QString(400, u' ');
    l013.replace(29, 13, QStringLiteral("0000000001500"));
    // Lines coded 101 and 117 are not filed and cause no error; 117 is a bare code with nothing
    // after it.
    const QString arq = Grava(QStringLiteral("00000001.S01"),
                              {QStringLiteral("00112345678000195RET280220261533390042009"), Cupom(15, false),
                               Item(r, 15, 1, false), QStringLiteral("101 qualquer coisa"), QStringLiteral("117"),
                               Item(r, 15, 2, false), l013, QStringLiteral("0990000000004")});
    r.Ler(arq);
    EXPECT_EQ(r.Reg_001.CNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(r.Reg_001.Data, TDateTime::Encode(2026, 2, 28));
    EXPECT_EQ(r.Reg_001.Especifico_para_o_PAF, 42);
    EXPECT_EQ(r.Reg_011.Count(), 1);
    EXPECT_EQ(Ordens(r.Reg_012), (QStringList{"15/1", "15/2"}));
    ASSERT_EQ(r.Reg_013.Count(), 1);
    EXPECT_EQ(r.Reg_013.Items(0).Valor, Currency(15));
    // The trailer's count is taken as written, 4, not as the number of lines read.
    EXPECT_EQ(r.Reg_099.Registros, 4);
    EXPECT_EQ(r.Reg_017.Count() + r.Reg_018.Count(), 0);
}

TEST_F(Retorno, LinhaSemNumeroParaALeituraEGuardaOQueVeioAntes)
{
    for (const QString& ruim : {QString(), QStringLiteral("   "), QStringLiteral("X11abc"), QStringLiteral("1a1")}) {
        TRuxo ruxo(FDir.path());
        TRetorno& r = *ruxo.Retorno();
        const QString arq = Grava(QStringLiteral("00000002.S01"),
                                  {Cupom(20, false), Item(r, 20, 1, false), ruim, Item(r, 20, 2, false)});
        try {
            r.Ler(arq);
            ADD_FAILURE() << "no error for [" << ruim.toStdString() << "]";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("00000002.S01"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("linha 3"))) << e.what();
        }
        // The item read before the bad line stays filed; the reader does not roll back.
        EXPECT_EQ(Ordens(r.Reg_012), QStringList{"20/1"});
    }
}

TEST_F(Retorno, ItemAntesDoCupomEArquivoAusente)
{
    TRuxo ruxo(FDir.path());
    TRetorno& r = *ruxo.Retorno();
    const QString arq = Grava(QStringLiteral("00000003.S01"), {QStringLiteral("0990000000001"), Item(r, 1, 1, false)});
    try {
        r.Ler(arq);
        ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("linha 2"))) << e.what();
    }
    EXPECT_EQ(r.Reg_099.Registros, 1);

    // A file that does not exist throws EInOutError naming it.
    const QString ausente = Caminho(QStringLiteral("ONLINE/99999999.S01"));
    try {
        r.Ler(ausente);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("99999999.S01"))) << e.what();
    }
}

// The file is read in blocks of 64 KiB: every kind of line end, wherever it falls, ends one
// line, and a CR LF split by a block boundary is still one line end (an empty line between would
// stop the reading as a line without a record number).
TEST_F(Retorno, FinsDeLinhaEmQualquerPosicaoDoBloco)
{
    constexpr int bloco = 64 * 1024;
    // A 101 line padded to the given length, which the reader skips. With bloco - 1 bytes, its CR
    // falls on the last byte of the first block and its LF on the first byte of the next.
    const auto enchimento = [](int tamanho) { return QByteArray("101") + QByteArray(tamanho - 3, ' '); };
    TRuxo gerador(FDir.path());
    const QByteArray cupom = CodificaCp1252(Cupom(15, false));
    const QByteArray item1 = CodificaCp1252(Item(*gerador.Retorno(), 15, 1, false));
    const QByteArray item2 = CodificaCp1252(Item(*gerador.Retorno(), 15, 2, false));
    // The first case mixes every line end and leaves the last line without one. The next two put a
    // CR LF and a lone CR right on the block boundary. The last makes a filler line longer than a
    // block, so one line spans two blocks.
    const struct
    {
        const char* caso;
        QByteArray bytes;
        QStringList itens;
    } casos[] = {
        {"CR LF, LF, CR, no end", cupom + "\r\n" + item1 + "\n" + item2 + "\r" + item1, {"15/1", "15/2", "15/1"}},
        {"CR LF across the boundary", enchimento(bloco - 1) + "\r\n" + cupom + "\r\n" + item1 + "\r\n", {"15/1"}},
        {"lone CR at the boundary", enchimento(bloco - 1) + "\r" + cupom + "\r" + item2 + "\r", {"15/2"}},
        {"a line across the boundary", enchimento(bloco - 300) + "\r\n" + cupom + "\r\n" + item1 + "\r\n" +
                                           enchimento(bloco) + "\n" + item2,
         {"15/1", "15/2"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString arq = Caminho(QStringLiteral("ONLINE/00000005.S01"));
        QFile f(arq);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        TRuxo ruxo(FDir.path());
        // The sum taken while reading is the sum of every byte of the file, whatever the blocks.
        TSha256 soma;
        // Ler takes an optional TSha256 and feeds it the bytes it reads.
        ASSERT_NO_THROW(ruxo.Retorno()->Ler(arq, &soma));
        ASSERT_EQ(ruxo.Retorno()->Reg_011.Count(), 1);
        EXPECT_EQ(ruxo.Retorno()->Reg_011.Items(0).Numero_do_Cupom, 15);
        EXPECT_EQ(Ordens(ruxo.Retorno()->Reg_012), c.itens);
        // Hex must equal Qt's own SHA-256 of the same bytes.
        EXPECT_EQ(soma.Hex(), QCryptographicHash::hash(c.bytes, QCryptographicHash::Sha256).toHex());
    }
}

TEST_F(Retorno, BytesQueNaoSaoTextoSaoLidosComoCp1252)
{
    QByteArray bytes = CodificaCp1252(Cupom(5, false));
    // Offset 100 is three characters into Nome_cliente. 0x81 has no character in CP1252, 0xE7 has
    // one, and a NUL follows them.
    bytes[100] = char(0x81);
    bytes[101] = char(0xE7);
    bytes[102] = '\0';
    bytes += "\r\n";
    const QString arq = Caminho(QStringLiteral("ONLINE/00000004.S01"));
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TRuxo ruxo(FDir.path());
    ruxo.Retorno()->Ler(arq);
    ASSERT_EQ(ruxo.Retorno()->Reg_011.Count(), 1);
    // Each byte becomes the character of the same value, 0x81 included, and the NUL does not stop
    // the line from being read.
    EXPECT_EQ(ruxo.Retorno()->Reg_011.Items(0).Nome_cliente.mid(3, 2), QString(QChar(0x81)) + QChar(0xE7));
}

// Coupon 15 arrives first with its item 3 cancelled, then whole and cancelled; coupon 16 brings a
// cancelled item of its own; coupon 17 arrives cancelled while the store holds another coupon.
TEST_F(Retorno, ItensCanceladosEntreArquivos)
{
    TRuxo gerador(FDir.path());
    TRetorno& g = *gerador.Retorno();
    // One exact line is kept for item 15/3, because the store is matched by the whole line.
    const QString item15_3 = Item(g, 15, 3, true);
    {
        TRuxo ruxo(FDir.path());
        ruxo.Retorno()->Ler(Grava(QStringLiteral("a.S01"), {Cupom(15, false), Item(g, 15, 1, false), Item(g, 15, 2, false), item15_3}));
        // A cancelled item of a coupon that is not cancelled is read as usual and also written to
        // the store.
        EXPECT_EQ(Ordens(ruxo.Retorno()->Reg_012), (QStringList{"15/1", "15/2", "15/3"}));
        EXPECT_EQ(ruxo.Retorno()->Reg_012.Items(2).Cancelado, QStringLiteral("C"));
        EXPECT_EQ(Cancelados(), QStringList{item15_3});
    }
    {
        TRuxo ruxo(FDir.path());
        // When the coupon arrives cancelled, its item found in the store is dropped, items 1 and 2
        // stay, and the emptied store is deleted.
        ruxo.Retorno()->Ler(Grava(QStringLiteral("b.S01"), {Cupom(15, true), Item(g, 15, 1, true), Item(g, 15, 2, true), item15_3}));
        EXPECT_EQ(Ordens(ruxo.Retorno()->Reg_012), (QStringList{"15/1", "15/2"}));
        EXPECT_FALSE(QFile::exists(Caminho(QStringLiteral("CANCELADOS/CANCELADOS.V"))));
    }
    {
        TRuxo c(FDir.path());
        // Reader c puts 15/3 back into the store.
        c.Retorno()->Ler(Grava(QStringLiteral("c.S01"), {Cupom(15, false), item15_3}));
        ASSERT_EQ(Cancelados(), QStringList{item15_3});
        TRuxo d(FDir.path());
        d.Retorno()->Ler(Grava(QStringLiteral("d.S01"), {Cupom(16, false), Item(g, 16, 1, false), Item(g, 16, 2, true)}));
        // After coupon 16, the store holds only its own cancelled item, and the entry for 15/3 is
        // gone.
        EXPECT_EQ(Cancelados(), QStringList{Item(g, 16, 2, true)});
    }
    {
        TRuxo ruxo(FDir.path());
        // Coupon 17 arrives cancelled with nothing of its own in the store. All its items stay,
        // and the store file is deleted even though it held 16/2.
        ruxo.Retorno()->Ler(Grava(QStringLiteral("e.S01"), {Cupom(17, true), Item(g, 17, 1, true), Item(g, 17, 2, true)}));
        EXPECT_EQ(Ordens(ruxo.Retorno()->Reg_012), (QStringList{"17/1", "17/2"}));
        EXPECT_FALSE(QFile::exists(Caminho(QStringLiteral("CANCELADOS/CANCELADOS.V"))));
    }
}

TEST_F(Retorno, ItemIgualNaoEDescartadoSeDifereEmUmCampo)
{
    TRuxo gerador(FDir.path());
    TRetorno& g = *gerador.Retorno();
    const QString guardado = Item(g, 15, 3, true);
    QString outroPreco = guardado;
    // The price column at 99 is 13 wide. 2.51 replaces the 250 that 2.5 gives, so the line differs
    // in that one field.
    outroPreco.replace(99, 13, QStringLiteral("0000000000251"));
    TRuxo a(FDir.path());
    a.Retorno()->Ler(Grava(QStringLiteral("a.S01"), {Cupom(15, false), guardado, Item(g, 15, 4, true)}));
    EXPECT_EQ(Cancelados().size(), 2);
    TRuxo b(FDir.path());
    b.Retorno()->Ler(Grava(QStringLiteral("b.S01"), {Cupom(15, true), outroPreco, guardado}));
    // Only the line equal to the stored one is dropped; the line with the other price is kept.
    EXPECT_EQ(Ordens(b.Retorno()->Reg_012), QStringList{"15/3"});  // the one with the other price
    // The matched entry leaves the store, while 15/4, which did not arrive again, stays.
    EXPECT_EQ(Cancelados(), QStringList{Item(g, 15, 4, true)});
}

// A batch holds several coupons: a cancelled coupon that is not the first of its file must still
// find the items cancelled for it earlier.
TEST_F(Retorno, CupomCanceladoQueNaoEOPrimeiroDoArquivo)
{
    TRuxo gerador(FDir.path());
    TRetorno& g = *gerador.Retorno();
    const QString item15_3 = Item(g, 15, 3, true);
    TRuxo a(FDir.path());
    a.Retorno()->Ler(Grava(QStringLiteral("a.S01"), {Cupom(15, false), Item(g, 15, 1, false), item15_3}));
    TRuxo b(FDir.path());
    b.Retorno()->Ler(Grava(QStringLiteral("b.S01"), {Cupom(20, false), Item(g, 20, 1, false), Cupom(15, true),
                                                     Item(g, 15, 1, true), item15_3}));
    // The cancelled coupon 15 comes second in the file, after coupon 20, and its stored item 3 is
    // still dropped.
    EXPECT_EQ(Ordens(b.Retorno()->Reg_012), (QStringList{"20/1", "15/1"}));
    EXPECT_FALSE(QFile::exists(Caminho(QStringLiteral("CANCELADOS/CANCELADOS.V"))));
}

TEST_F(Retorno, CanceladoAnteriormenteSozinhoGravaNaHora)
{
    TRuxo ruxo(FDir.path());
    TRetorno& r = *ruxo.Retorno();
    // With no coupon read yet there is nothing to check the item against, so it throws EListError.
    EXPECT_THROW(r.Cancelado_Anteriormente(Item(r, 15, 1, true)), EListError);
    Ruxo::LerLinha(Cupom(15, false), r.Reg_011.Add());
    // Against a coupon that is not cancelled, the answer is false and the item is written to the
    // store at once, not at the end of a reading.
    EXPECT_FALSE(r.Cancelado_Anteriormente(Item(r, 15, 1, true)));
    EXPECT_EQ(Cancelados(), QStringList{Item(r, 15, 1, true)});
    r.Reg_011.Items(0).Cancelado = QStringLiteral("C");
    // Once the coupon is marked cancelled, the item is found and the answer is true. The store,
    // now empty, is deleted.
    EXPECT_TRUE(r.Cancelado_Anteriormente(Item(r, 15, 1, true)));
    EXPECT_FALSE(QFile::exists(r.ArquivoCancelados()));
}

// Solicitacao writes header 101, one line for each chosen kind that has a code, and a trailer
// counting every chosen kind.
TEST_F(Retorno, SolicitacaoGravaSeteLinhasComCrLf)
{
    TRuxo ruxo(FDir.path());
    TRetorno& r = *ruxo.Retorno();
    r.Reg_101.CNPJ = QStringLiteral("12.345.678/0001-95");
    r.Reg_101.Data_Inicial = TDateTime::Encode(2026, 3, 1);
    r.Reg_101.Horario_Inicial = TDateTime();
    r.Reg_101.Data_Final = TDateTime::Encode(2026, 3, 4, 10, 20, 30);
    r.Reg_101.Horario_Final = TDateTime::Encode(1899, 12, 30, 23, 59, 59, 999);
    r.Reg_101.Especifico_para_o_PAF = 1;
    QString arquivo;
    r.Solicitacao({3, 4, 5, 9, 10}, arquivo);
    EXPECT_EQ(arquivo, Caminho(QStringLiteral("RETORNO/RT000001.T")));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The empty initial time gives 000000, the time part of Data_Final is not written, and
    // 23:59:59.999 is written 235959. Five kinds give five lines and the count 5.
    EXPECT_EQ(f.readAll(), QByteArray("10112345678000195RET01032026000000040320262359590001009\r\n"
                                      "111\r\n112\r\n113\r\n117\r\n118\r\n"
                                      "0990000000005\r\n"));

    // Kinds without a code still count in the trailer.
    r.Solicitacao({0, 1, 20, 21}, arquivo);
    EXPECT_EQ(arquivo, Caminho(QStringLiteral("RETORNO/RT000002.T")));
    // Four kinds give two lines but a count of 4.
    EXPECT_EQ(LerArquivoCp1252(arquivo).mid(1), (QStringList{"107", "134", "0990000000004"}));
}

// Request names take the lowest free number, so a gap before a taken name is used first.
TEST_F(Retorno, NomeDaSolicitacaoTomaOPrimeiroLivre)
{
    TRuxo ruxo(FDir.path());
    TRetorno& r = *ruxo.Retorno();
    QString nome;
    GravarArquivoCp1252(Caminho(QStringLiteral("RETORNO/RT000002.T")), {QStringLiteral("x")});
    r.Nome_Arquivo(nome);
    EXPECT_EQ(nome, Caminho(QStringLiteral("RETORNO/RT000001.T")));
    GravarArquivoCp1252(Caminho(QStringLiteral("RETORNO/RT000001.T")), {QStringLiteral("x")});
    r.Nome_Arquivo(nome);
    // With 1 and 2 taken, the next name is 3.
    EXPECT_EQ(nome, Caminho(QStringLiteral("RETORNO/RT000003.T")));
}

TEST_F(Retorno, SolicitacaoSemPastaRetornoNaoGravaNada)
{
    // Without RETORNO, Solicitacao throws EInOutError naming it, leaves the output argument as it
    // was and creates no folder.
    QDir(Caminho(QStringLiteral("RETORNO"))).removeRecursively();
    TRuxo ruxo(FDir.path());
    QString arquivo = QStringLiteral("antes");
    try {
        ruxo.Retorno()->Solicitacao({3}, arquivo);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("RETORNO"))) << e.what();
    }
    EXPECT_EQ(arquivo, QStringLiteral("antes"));
    EXPECT_FALSE(QDir(Caminho(QStringLiteral("RETORNO"))).exists());
}

TEST_F(Retorno, LinhasGravadasVoltamPeloLeitor)
{
    TRuxo ruxo(FDir.path());
    TRetorno& r = *ruxo.Retorno();
    TReg_012 item;
    // Each readable field gets a value derived from its own name and column, so a field read from
    // the wrong column or at the wrong scale differs from what was written.
    for (const auto& c : TReg_012::Layout()) {
        if (c.Codificacao == Ruxo::TCodificacao::S)
            continue;
        // every field gets a value that shows a shifted or mis-scaled field
        std::visit(
            [&](auto membro) {
                using V = std::remove_reference_t<decltype(item.*membro)>;
                if constexpr (std::is_same_v<V, QString>)
                    item.*membro = QString::fromUtf8(c.Nome).left(c.Largura);
                else if constexpr (std::is_same_v<V, int>)
                    item.*membro = c.Posicao % (c.Largura < 4 ? 100 : 10000);
                else if constexpr (std::is_same_v<V, Currency>)
                    item.*membro = Currency::FromRaw((c.Largura > 4 ? c.Posicao * 10000 : 0) + 1700);
            },
            c.Campo);
    }
    const QString linha = r.Gerar_Reg_012(item);
    // The 012 line is 281 characters wide.
    ASSERT_EQ(linha.size(), 281);
    TReg_012 lido;
    Ruxo::LerLinha(linha, lido);
    EXPECT_TRUE(lido == item);

    r.Reg_101.CNPJ = QStringLiteral("12.345.678/0001-95");
    r.Reg_101.Data_Inicial = TDateTime::Encode(2026, 1, 31);
    r.Reg_101.Horario_Inicial = TDateTime::Encode(1899, 12, 30, 1, 2, 3);
    r.Reg_101.Data_Final = TDateTime::Encode(2026, 12, 1);
    r.Reg_101.Horario_Final = TDateTime::Encode(1899, 12, 30, 22, 33, 44);
    r.Reg_101.Especifico_para_o_PAF = 7;
    TReg_101 l101;
    Ruxo::LerLinha(r.Gerar_Reg_101(), l101);
    // As in the shipment records, the CNPJ comes back as digits only.
    EXPECT_EQ(l101.CNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(l101.Data_Inicial, r.Reg_101.Data_Inicial);
    EXPECT_EQ(l101.Horario_Inicial, r.Reg_101.Horario_Inicial);
    EXPECT_EQ(l101.Data_Final, r.Reg_101.Data_Final);
    EXPECT_EQ(l101.Horario_Final, r.Reg_101.Horario_Final);
    EXPECT_EQ(l101.Especifico_para_o_PAF, 7);

    r.Reg_099.Registros = 123456;
    TReg_099 l099;
    Ruxo::LerLinha(r.Gerar_Reg_099(), l099);
    // The line is 099 followed by 123456 zero-padded to ten digits.
    EXPECT_EQ(r.Gerar_Reg_099(), QStringLiteral("0990000123456"));
    EXPECT_EQ(l099.Registros, 123456);
}

}  // namespace

// The store of cancelled items damaged by a crash, a hand edit or another program: the reading
// goes on as if it were empty, and the damaged file is kept beside it, byte for byte, with one
// attention line saying so.
TEST_F(Retorno, CanceladosDanificadosFicamDeLadoEALeituraSegue)
{
    TLog log;
    // Log_ is global. The test points it at a local log to read the attention lines and clears it
    // at the end.
    Log_ = &log;
    TRuxo gerador(FDir.path());
    TRetorno& g = *gerador.Retorno();
    const QByteArray item15 = CodificaCp1252(Item(g, 15, 3, true));
    struct Caso
    {
        const char* nome;
        QByteArray conteudo;  // empty: a folder in the file's place
        const char* causa;
    };
    // The cases are raw bytes, a cut second line, a line of another record type, a line one
    // character too long and a folder in the store's place. causa is the part the attention line
    // must name.
    const Caso casos[] = {
        {"binario", QByteArray("\x00\xFF\x13\x80garbage\x00\x01", 14), "linha 1"},
        {"linha cortada", item15 + "\r\n" + item15.left(120), "linha 2"},
        {"outro registro", "011" + item15.mid(3) + "\r\n", "linha 1"},
        {"linha longa demais", item15 + "X\r\n", "linha 1"},
        {"pasta no lugar", QByteArray(), "CANCELADOS.V"},
    };
    const QString store = Caminho(QStringLiteral("CANCELADOS/CANCELADOS.V"));
    const QString posto = store + QStringLiteral(".danificado");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        log.Clear();
        // Each case starts from a fresh CANCELADOS folder, so the previous case's set-aside file
        // is gone.
        QDir(Caminho(QStringLiteral("CANCELADOS"))).removeRecursively();
        QDir().mkpath(Caminho(QStringLiteral("CANCELADOS")));
        if (c.conteudo.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(store));
        } else {
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conteudo);
        }

        TRuxo ruxo(FDir.path());
        ruxo.Retorno()->Ler(Grava(QStringLiteral("a.S01"), {Cupom(16, false), Item(g, 16, 1, false), Item(g, 16, 2, true)}));

        // The damaged store counts as empty: both items stay, and the store ends up holding only
        // the new cancelled item 16/2.
        EXPECT_EQ(Ordens(ruxo.Retorno()->Reg_012), (QStringList{"16/1", "16/2"}));
        EXPECT_EQ(Cancelados(), QStringList{Item(g, 16, 2, true)});
        if (c.conteudo.isEmpty()) {
            // A folder is set aside as a folder under the .danificado name; a file keeps its exact
            // bytes.
            EXPECT_TRUE(QFileInfo(posto).isDir());
        } else {
            QFile f(posto);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.conteudo);
        }
        const QStringList atencoes = log.LtLog().filter(QStringLiteral("Atenção: "));
        // There must be exactly one attention line, and it names the store's native path, the
        // cause and the set-aside name.
        ASSERT_EQ(atencoes.size(), 1) << log.LtLog().join(u'\n').toStdString();
        for (const QString& parte : {QDir::toNativeSeparators(store), QString::fromLatin1(c.causa),
                                     QStringLiteral("CANCELADOS.V.danificado")})
            EXPECT_TRUE(atencoes[0].contains(parte)) << atencoes[0].toStdString() << " / " << parte.toStdString();
    }

    // A second damaged store finds the first one's name taken.
    {
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("lixo\r\n");
    }
    TRuxo ruxo(FDir.path());
    ruxo.Retorno()->Ler(Grava(QStringLiteral("b.S01"), {Cupom(17, false), Item(g, 17, 1, true)}));
    // The last case's set-aside file still holds the first name, so this damaged store gets
    // .danificado.2.
    EXPECT_TRUE(QFile::exists(store + QStringLiteral(".danificado.2")));
    Log_ = nullptr;
}

// What an editor does to a sound store (trailing blanks dropped, a blank line left at the end)
// does not make it damaged: its item is still recognised when its coupon comes cancelled.
TEST_F(Retorno, CanceladosEditadosSemEstragoContinuamValendo)
{
    TRuxo gerador(FDir.path());
    TRetorno& g = *gerador.Retorno();
    const QString item15 = Item(g, 15, 3, true);
    QDir().mkpath(Caminho(QStringLiteral("CANCELADOS")));
    {
        QFile f(Caminho(QStringLiteral("CANCELADOS/CANCELADOS.V")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Trailing blanks trimmed, LF only, and empty and blank lines after it: the item must
        // still be found.
        f.write(CodificaCp1252(item15).trimmed() + "\n\n  \n");
    }
    TRuxo ruxo(FDir.path());
    ruxo.Retorno()->Ler(Grava(QStringLiteral("a.S01"), {Cupom(15, true), Item(g, 15, 1, true), item15}));
    EXPECT_EQ(Ordens(ruxo.Retorno()->Reg_012), QStringList{"15/1"});
    // The item matched, so the store emptied and was deleted, and nothing was set aside.
    EXPECT_FALSE(QFile::exists(Caminho(QStringLiteral("CANCELADOS/CANCELADOS.V"))));
    EXPECT_TRUE(QDir(Caminho(QStringLiteral("CANCELADOS"))).entryList({QStringLiteral("*.danificado*")}).isEmpty());
}

namespace {

// The most memory this process has held so far, in KiB.
long PicoDeMemoriaKiB()
{
#ifdef Q_OS_UNIX
    // ru_maxrss is a peak and never falls, so the difference from a reading taken earlier measures
    // growth. On other systems this returns 0, and the final check passes.
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
#else
    return 0;
#endif
}

// A file of `tamanho` bytes: a hole (zeros, nothing written) when `padrao` is empty, otherwise
// the pattern over and over.
void ArquivoEnorme(const QString& caminho, qint64 tamanho, const QByteArray& padrao = {})
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (padrao.isEmpty()) {
        // Resizing an empty file writes nothing, and the bytes read back as zeros.
        ASSERT_TRUE(f.resize(tamanho));
        return;
    }
    // The pattern is repeated to about 1 MiB per write. The loop writes whole blocks, so the file
    // can exceed tamanho by less than one block.
    const QByteArray bloco = padrao.repeated(qMax<qsizetype>(1, (1 << 20) / padrao.size()));
    for (qint64 escrito = 0; escrito < tamanho; escrito += bloco.size())
        ASSERT_EQ(f.write(bloco), bloco.size());
}

}  // namespace

// Hundreds of megabytes in Ruxo's place (a disk full of zeros is one endless line, a runaway
// writer leaves blank lines): every reader stops early with one error naming the file, and
// never holds more than a little of it. The store of cancelled items that size is set aside.
TEST_F(Retorno, ArquivosEnormesSaoRecusadosSemOcuparAMemoria)
{
    TLog log;
    Log_ = &log;
    const long antes = PicoDeMemoriaKiB();
    const qint64 MiB = 1024 * 1024;

    const QString dados = Caminho(QStringLiteral("RETORNO/RT000001.S01"));
    ArquivoEnorme(dados, 400 * MiB);
    try {
        TRuxo ruxo(FDir.path());
        ruxo.Retorno()->Ler(dados);
        ADD_FAILURE() << "a line of 400 MB was read";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Linha 1 do arquivo ") + QDir::toNativeSeparators(dados)))
            << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("passa de 1048576 caracteres"))) << e.what();
    }

    const QString brancas = Caminho(QStringLiteral("ONLINE/00000001.S01"));
    // 64 MiB of CR LF is nothing but blank lines, and the reading ends with EConvertError.
    ArquivoEnorme(brancas, 64 * MiB, "\r\n");
    TRuxo ruxo(FDir.path());
    EXPECT_THROW(ruxo.Retorno()->Ler(brancas), EConvertError);
    QFile::remove(brancas);

    const QString log01 = Caminho(QStringLiteral("RETORNO/RT000001.L01"));
    // Status refuses a log over 256 KiB, whether it is a hole or blank lines, names it in the
    // error and leaves ok false.
    for (const QByteArray& padrao : {QByteArray(), QByteArray("\r\n")}) {
        ArquivoEnorme(log01, padrao.isEmpty() ? 400 * MiB : 64 * MiB, padrao);
        bool ok = true;
        try {
            ruxo.Status(ok, log01);
            ADD_FAILURE() << "a log this big was read";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(log01))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("passa de 256 KiB"))) << e.what();
        }
        EXPECT_FALSE(ok);
    }

    QDir().mkpath(Caminho(QStringLiteral("CANCELADOS")));
    // A 400 MiB store is over the 4096 KiB limit for the store. It is set aside whole under
    // .danificado and logged once, and the reading goes on with coupon 15's item kept.
    ArquivoEnorme(Caminho(QStringLiteral("CANCELADOS/CANCELADOS.V")), 400 * MiB);
    TRuxo outro(FDir.path());
    TRetorno& g = *outro.Retorno();
    g.Ler(Grava(QStringLiteral("a.S01"), {Cupom(15, true), Item(g, 15, 1, true)}));
    EXPECT_EQ(Ordens(g.Reg_012), QStringList{"15/1"});
    EXPECT_EQ(QFileInfo(Caminho(QStringLiteral("CANCELADOS/CANCELADOS.V.danificado"))).size(), 400 * MiB);
    EXPECT_EQ(log.LtLog().filter(QStringLiteral("passa de 4096 KiB")).size(), 1) << log.LtLog().join(u'\n').toStdString();

    // Reading any of them whole would have taken hundreds of megabytes.
    EXPECT_LT(PicoDeMemoriaKiB() - antes, 64 * 1024);
    Log_ = nullptr;
}
