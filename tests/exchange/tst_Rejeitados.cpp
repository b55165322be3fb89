// The reason kept beside a rejected coupon file, the list of rejected files and their way back.

#include "exchange/uRejeitados.h"

#include "support/uErros.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder. Dir is that folder with a closing '/', because R and O
// join names to it, and to Rejeitados::Pasta(Dir), without adding a separator.
class Rejeitados_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        Dir = FPasta.path() + u'/';
        // The rejected folder must exist before Cria can write into it, since QFile does not
        // create folders.
        QDir().mkpath(Rejeitados::Pasta(Dir));
    }

    // A failing ASSERT here returns from Cria only, so the calling test goes on and still reports
    // its own mismatches.
    void Cria(const QString& caminho, const QByteArray& conteudo = "x") const
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    QString R(const char* nome) const { return Rejeitados::Pasta(Dir) + QString::fromLatin1(nome); }
    QString O(const char* nome) const { return Dir + QStringLiteral("ONLINE/") + QString::fromLatin1(nome); }
    // Both listings take files only, sorted by name. They compare equal to a QStringList written
    // in alphabetical order, and any folder is ignored.
    QStringList Online() const { return QDir(Dir + QStringLiteral("ONLINE")).entryList(QDir::Files, QDir::Name); }
    QStringList NaPasta() const { return QDir(Rejeitados::Pasta(Dir)).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir FPasta;
    QString Dir;
};

// Grava writes the reason beside the coupon file and Le reads it back field by field. A path with
// no reason beside it reads as Desconhecido.
TEST(MotivoRejeicao, GravadoELidoDeVoltaETipoDesconhecidoSemArquivo)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/00000007.S01.1");
    TMotivoRejeicao m;
    m.Tipo = TTipoRejeicao::SemReducao;
    m.Quando = QDateTime(QDate(2026, 3, 20), QTime(10, 15, 2));
    m.ECF = 3;
    m.Dia = QDate(2026, 3, 19);
    m.Linha = QStringLiteral("Arquivo 00000007.S01 não importado,\ncupom 12: sem redução");
    MotivoRejeicao::Grava(arquivo, m);

    const TMotivoRejeicao lido = MotivoRejeicao::Le(arquivo);
    EXPECT_EQ(lido.Tipo, TTipoRejeicao::SemReducao);
    EXPECT_EQ(lido.Quando, m.Quando);
    EXPECT_EQ(lido.ECF, 3);
    EXPECT_EQ(lido.Dia, m.Dia);
    // A line break in the error would start a key of its own.
    EXPECT_EQ(lido.Linha, QStringLiteral("Arquivo 00000007.S01 não importado, cupom 12: sem redução"));

    EXPECT_EQ(MotivoRejeicao::Le(pasta.path() + QStringLiteral("/outro.S01")).Tipo, TTipoRejeicao::Desconhecido);
    // Codigo and DoCodigo must be inverse for every type, Desconhecido included, or a reason
    // written by one run would be read back as another type.
    for (TTipoRejeicao t : {TTipoRejeicao::SemReducao, TTipoRejeicao::LinhaIlegivel, TTipoRejeicao::FalhaComando,
                            TTipoRejeicao::Outro, TTipoRejeicao::Desconhecido})
        EXPECT_EQ(MotivoRejeicao::DoCodigo(MotivoRejeicao::Codigo(t)), t);
}

// The type depends both on the exception's class and on whether it was raised while reading. The
// same EConvertError is LinhaIlegivel while reading and Outro otherwise, and an EInOutError is
// Outro even while reading.
TEST(MotivoRejeicao, TipoPelaClasseDoErro)
{
    struct Caso { std::exception_ptr erro; bool lendo; TTipoRejeicao tipo; };
    const Caso casos[] = {
        {std::make_exception_ptr(EConvertError("linha 3")), true, TTipoRejeicao::LinhaIlegivel},
        {std::make_exception_ptr(EListError("item antes do cupom")), true, TTipoRejeicao::LinhaIlegivel},
        {std::make_exception_ptr(EInOutError("não foi possível ler")), true, TTipoRejeicao::Outro},
        {std::make_exception_ptr(EDatabaseError("constraint")), false, TTipoRejeicao::FalhaComando},
        {std::make_exception_ptr(EConvertError("CRO")), false, TTipoRejeicao::Outro},
    };
    for (const Caso& c : casos) {
        try {
            // Rethrowing hands TipoDaFalha a std::exception reference, so it has to tell the
            // classes apart by the object's dynamic type.
            std::rethrow_exception(c.erro);
        } catch (const std::exception& e) {
            EXPECT_EQ(MotivoRejeicao::TipoDaFalha(e, c.lendo), c.tipo) << e.what();
        }
    }
}

// NomeOriginal strips one trailing numeric suffix from any name. Only names ending in .S plus
// digits count as coupon files, with or without that suffix, and reason files keep their whole
// name.
TEST(NomesRejeitados, SufixoDaRejeicaoEArquivosQueNaoSaoCupons)
{
    struct Caso { const char* nome; const char* original; bool cupom; };
    const Caso casos[] = {
        {"00000012.S01", "00000012.S01", true},
        {"00000012.S01.2", "00000012.S01", true},
        {"00000012.A01.2", "00000012.A01", false},
        {"00000012.L01", "00000012.L01", false},
        {"00000012.S01.MOTIVO", "00000012.S01.MOTIVO", false},
        {"00000012.S01.1.MOTIVO", "00000012.S01.1.MOTIVO", false},
        {"LEIAME", "LEIAME", false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Rejeitados::NomeOriginal(QString::fromLatin1(c.nome)), QString::fromLatin1(c.original)) << c.nome;
        EXPECT_EQ(Rejeitados::ArquivoDeCupom(QString::fromLatin1(c.nome)), c.cupom) << c.nome;
    }
}

// Lista skips the companion .A01 and .L01 files and the reason file. A numbered copy without a
// reason still appears, typed Desconhecido, with its original name and a valid date.
TEST_F(Rejeitados_, ListaSoOsCuponsComMotivoOuDesconhecido)
{
    Cria(R("00000001.S01"));
    Cria(R("00000001.A01"));
    Cria(R("00000001.L01"));
    TMotivoRejeicao m;
    m.Tipo = TTipoRejeicao::LinhaIlegivel;
    m.Quando = QDateTime(QDate(2026, 3, 20), QTime(9, 0));
    MotivoRejeicao::Grava(R("00000001.S01"), m);
    Cria(R("00000001.S01.1"));  // the same name rejected again, moved there by hand without reason

    const QList<TArquivoRejeitado> lista = Rejeitados::Lista(Dir);
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].Nome, QStringLiteral("00000001.S01"));
    EXPECT_EQ(lista[0].Motivo.Tipo, TTipoRejeicao::LinhaIlegivel);
    EXPECT_EQ(lista[0].Data, m.Quando);
    EXPECT_EQ(lista[1].Nome, QStringLiteral("00000001.S01.1"));
    EXPECT_EQ(lista[1].NomeOriginal, QStringLiteral("00000001.S01"));
    EXPECT_EQ(MotivoRejeicao::Descricao(lista[1].Motivo.Tipo), QStringLiteral("desconhecido"));
    EXPECT_TRUE(lista[1].Data.isValid());

    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(Rejeitados::Lista(FPasta.path() + QStringLiteral("/nada/")).isEmpty());
}

// Devolve moves the numbered coupon and the companions bearing the same suffix back to ONLINE
// under their original names, deletes the reason and returns the restored name. The unnumbered
// copy in the rejected folder is left where it is.
TEST_F(Rejeitados_, DevolveComCompanheirosEApagaOMotivo)
{
    Cria(R("00000001.S01.1"), "cupons");
    Cria(R("00000001.A01.1"));
    Cria(R("00000001.L01.1"));
    Cria(R("00000001.S01"));  // an earlier rejection of the same name stays
    MotivoRejeicao::Grava(R("00000001.S01.1"), {});

    // Without the closing separator, as an INI may hold the folder.
    EXPECT_EQ(Rejeitados::Devolve(FPasta.path(), QStringLiteral("00000001.S01.1")), QStringLiteral("00000001.S01"));
    EXPECT_EQ(Online(), (QStringList{"00000001.A01", "00000001.L01", "00000001.S01"}));
    EXPECT_EQ(NaPasta(), QStringList{"00000001.S01"});
    QFile f(O("00000001.S01"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("cupons"));
}

TEST_F(Rejeitados_, NomeQueNaoEstaLaOuJaExisteEmOnlineNaoMoveNada)
{
    Cria(R("00000002.S01"));
    Cria(R("00000002.A01"));
    MotivoRejeicao::Grava(R("00000002.S01"), {});
    const QStringList antes = NaPasta();

    // A name not in the folder, a companion, a reason file, a name that leaves the folder and the
    // empty name each throw EInOutError.
    for (const char* nome : {"00000009.S01", "00000002.A01", "00000002.S01.MOTIVO", "../00000002.S01", ""})
        EXPECT_THROW(Rejeitados::Devolve(Dir, QString::fromLatin1(nome)), EInOutError) << nome;

    // Ruxo wrote a new file of that name meanwhile: neither may be lost.
    Cria(O("00000002.S01"), "novo");
    EXPECT_THROW(Rejeitados::Devolve(Dir, QStringLiteral("00000002.S01")), EInOutError);
    // After the refusal caused by ONLINE already holding the name, the rejected folder is
    // unchanged and ONLINE keeps only the new file.
    EXPECT_EQ(NaPasta(), antes);
    EXPECT_EQ(Online(), QStringList{"00000002.S01"});
}

}  // namespace
