/*
 * Tests how TDM_BDE picks a data root from its arguments and the letter folders mapped under a
 * temporary directory. The fixture points the TESKVADO_UNIDADES variable at that directory and
 * installs a silent console UI, so error dialogs are collected in Ui.Mensagens. Each case builds a
 * TDM_BDE over a session and checks one of two outcomes. On refusal, Sys_.Fechar is set, one
 * message is recorded, and the session is empty and inactive. On success, the session's net
 * directory and aliases point at the chosen root. TearDown restores the variable and unregisters
 * the UI.
 */
#include "data/uDM_BDE.h"
#include "support/uSys.h"
#include "support/uUIConsole.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A mapping folder with the letters the case has, and the console port to read the dialog back.
class DM : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Unidades = Dir.path() + "/unidades";
        QDir().mkpath(Unidades);
        // Saves the previous value so TearDown can restore it; isNull tells an unset variable
        // apart from one set to an empty value.
        FAntes = qgetenv("TESKVADO_UNIDADES");
        qputenv("TESKVADO_UNIDADES", Unidades.toUtf8());
        Ui.Silencioso = true;
        DefinirUI(&Ui);
        // Resets the global Sys_ so a Fechar flag raised by an earlier test cannot leak into this
        // one.
        Sys_ = TSys{};
    }
    void TearDown() override
    {
        // Ui is a fixture member, so the global pointer to it is cleared before the fixture is
        // destroyed.
        DefinirUI(nullptr);
        if (FAntes.isNull())
            qunsetenv("TESKVADO_UNIDADES");
        else
            qputenv("TESKVADO_UNIDADES", FAntes);
    }
    // Creates the folder for one letter under Unidades and returns its path; mkpath also succeeds
    // when the folder already exists.
    QString Letra(const char* l)
    {
        QString p = Unidades + "/" + l;
        QDir().mkpath(p);
        return p;
    }

    QTemporaryDir Dir;
    QString Unidades;
    TUIConsole Ui;
    TSessao S;
    QByteArray FAntes;
};

TEST_F(DM, EscolhaDaUnidade)
{
    struct Caso
    {
        QStringList argumentos;
        QStringList letras;        // mapped before the start
        QString raiz;              // "" = refused; "@" = the temporary folder itself
        QString mensagem;
    };
    // Only mapped letters are accepted: "Dados" and "d" select D, and an empty list or an empty
    // argument falls back to V. A mapping with no V, an unmapped X or a missing absolute path is
    // refused.
    const Caso casos[] = {
        {{"X"}, {"V"}, "", "Erro: Não foi encontrado o diretório X:\\ especificado no Atalho"},
        {{"Dados"}, {"D", "V"}, "D", ""},
        {{"d"}, {"D"}, "D", ""},
        {{}, {"V"}, "V", ""},
        {{}, {}, "", "Erro: Não foi encontrado o diretório V:\\"},
        {{""}, {"V"}, "V", ""},
        {{"@"}, {}, "@", ""},
        {{"/nao/existe/mesmo"}, {"V"}, "", "Erro: Não foi encontrado o diretório /nao/existe/mesmo especificado no Atalho"},
    };
    for (const Caso& c : casos) {
        // Labels any failure with the current case's arguments.
        SCOPED_TRACE(c.argumentos.join(',').toStdString());
        // Wipes the mapping between cases, so letters made for one case cannot satisfy the next.
        QDir(Unidades).removeRecursively();
        QDir().mkpath(Unidades);
        for (const QString& l : c.letras)
            Letra(l.toUtf8().constData());
        Ui.Mensagens.clear();
        TSessao sessao;
        QStringList args = c.argumentos;
        // The temporary path is known only at run time, so the "@" marker is swapped for it here.
        if (args == QStringList{"@"})
            args = {Dir.path()};
        TDM_BDE dm(args, sessao);
        EXPECT_EQ(DM_BDE, &dm);
        if (c.raiz.isEmpty()) {
            EXPECT_TRUE(Sys_.Fechar);
            EXPECT_EQ(Ui.Mensagens, QStringList{c.mensagem});
            EXPECT_TRUE(sessao.AliasNames().isEmpty());
            EXPECT_FALSE(sessao.Active());
            continue;
        }
        EXPECT_FALSE(Sys_.Fechar);
        EXPECT_TRUE(Ui.Mensagens.isEmpty());
        const QString raiz = c.raiz == "@" ? Dir.path() : Unidades + "/" + c.raiz;
        // NetFileDir carries a trailing slash, unlike the alias paths below.
        EXPECT_EQ(sessao.NetFileDir(), raiz + "/");
        EXPECT_EQ(sessao.AliasPath("N_VENDAS"), raiz + "/Sistemas/VENDAS");
        EXPECT_EQ(sessao.AliasDriver("N_VENDAS"), QStringLiteral("PARADOX"));
        EXPECT_EQ(sessao.ConfigMode(), TConfigMode::cfmSession);
        EXPECT_TRUE(sessao.Active());
    }
    EXPECT_EQ(DM_BDE, nullptr);
}

TEST_F(DM, AliasesSenhasEFim)
{
    // Only V is mapped, so the empty argument list falls back to V.
    Letra("V");
    {
        TDM_BDE dm({}, S);
        EXPECT_EQ(S.AliasNames(), (QStringList{"N_VENDAS", "N_CADASTRO", "N_CTACOR", "N_CTAREC", "N_CTAPAG",
                                               "N_ESTOQUE", "N_ICMS_IPI", "N_CHEQREC", "N_COMPRAS", "N_UTILITAR"}));
        EXPECT_EQ(S.AliasPath("N_UTILITAR"), Unidades + "/V/Sistemas/UTILITAR");
        EXPECT_EQ(S.Passwords(), (QStringList{"m47qorebn", "TrancaOp"}));
        // The Sistemas folders are not checked at start-up: the first query reports them.
        EXPECT_FALSE(QDir(Unidades + "/V/Sistemas").exists());
        EXPECT_TRUE(S.Active());
    }
    // Leaving the scope destroys dm, and that deactivates the fixture's session S.
    EXPECT_FALSE(S.Active());
}

}  // namespace
