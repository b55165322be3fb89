// The tabs "Rejeitados", "Importados" and "Conferência" offscreen, on a real data drive.

#include "model/UModel.h"
#include "gui/uAbaConferencia.h"
#include "gui/uAbaImportados.h"
#include "gui/uAbaRejeitados.h"
#include "data/uController.h"
#include "data/uDM_BDE.h"
#include "coupon/uDiarioImportacao.h"
#include "engine/uEsquemaERP.h"
#include "support/uLog.h"
#include "exchange/uMotivoRejeicao.h"
#include "dayclose/uReducaoZ.h"
#include "coupon/uResumoImportacao.h"
#include "exchange/uRuxo.h"
#include "engine/uSessao.h"
#include "support/uSys.h"
#include "support/uTelaMemoria.h"
#include "uUnidadeTeste.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Turns a literal such as "412.30" into Currency by dereferencing what Parse returns, so it is
// meant only for amounts the tests write themselves.
Currency C(const char* t) { return *Currency::Parse(QString::fromLatin1(t)); }

// Each test gets its own temporary folder holding a data drive under "drive" and an exchange
// folder under "ruxo/", plus a fixed clock and a log that writes to an in-memory screen.
class Abas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        // The clock is pinned so that anything stamped "now" is predictable;
        // ImportadosDoDiaEscolhido depends on it for the "10:00:00" time and for which day the
        // import falls on.
        TDateTime::RelogioDeTeste([] { return QDateTime(QDate(2026, 3, 20), QTime(10, 0)); });
        RegistrarClasses();
        Log.RichEdit(&Tela);
        Log_ = &Log;
        Sys_ = TSys{};
        // The company code must match Codigo_da_Empresa of the document inserted in the
        // Conferência test, or that document would belong to another company.
        Sys_.Codigo_da_Empresa = QStringLiteral("0001");
        Raiz = FPasta.path() + QStringLiteral("/drive");
        // The Sistemas subfolders are created before the unit and the data module are built on
        // Raiz, so they exist when those objects are constructed.
        for (const char* p : {"VENDAS", "CADASTRO", "CTACOR", "CTAREC", "CTAPAG", "ESTOQUE", "ICMS_IPI", "CHEQREC",
                              "COMPRAS", "UTILITAR"})
            QDir().mkpath(Raiz + QStringLiteral("/Sistemas/") + QString::fromLatin1(p));
        FUnidade = std::make_unique<TUnidadeTeste>(Raiz);
        FDM = std::make_unique<TDM_BDE>(QStringList{Raiz}, TSessao::Padrao(), false);
        // The schema is created on the default session after the data module is opened on it.
        CriarEsquemaERP(TSessao::Padrao());
        // Dir ends in a slash because the tests append subpaths such as "ONLINE/REJEITADOS/"
        // directly to it.
        Dir = FPasta.path() + QStringLiteral("/ruxo/");
        QDir().mkpath(Dir + QStringLiteral("ONLINE/REJEITADOS"));
        QDir().mkpath(Dir + QStringLiteral("RETORNO"));
    }
    void TearDown() override
    {
        // Teardown runs roughly in reverse: first the data module, then the session is closed,
        // then the unit is dropped, and finally the clock and globals are reset so the next test
        // starts from defaults.
        FDM.reset();
        TSessao::Padrao().Close();
        FUnidade.reset();
        TDateTime::RelogioDeTeste({});
        Log_ = nullptr;
        Sys_ = TSys{};
    }

    // Members are destroyed in reverse order of declaration, so the temporary folder goes last,
    // after everything that uses it, and Log goes before the Tela it writes to.
    QTemporaryDir FPasta;
    std::unique_ptr<TUnidadeTeste> FUnidade;
    std::unique_ptr<TDM_BDE> FDM;
    TTelaMemoria Tela;
    TLog Log;
    QString Raiz, Dir;
};

TEST_F(Abas, RejeitadosMostraMotivoEReprocessaOSelecionado)
{
    // Two empty rejected files; only the first is given a rejection motive.
    for (const char* nome : {"00000001.S01", "00000002.S01"}) {
        QFile f(Dir + QStringLiteral("ONLINE/REJEITADOS/") + QString::fromLatin1(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TMotivoRejeicao m;
    m.Tipo = TTipoRejeicao::SemReducao;
    m.Linha = QStringLiteral("Arquivo 00000001.S01 não importado");
    // The second file gets no motive, which the grid shows as "desconhecido".
    MotivoRejeicao::Grava(Dir + QStringLiteral("ONLINE/REJEITADOS/00000001.S01"), m);

    TAbaRejeitados aba([this] { return Dir; });
    aba.show();  // shown: read at once
    ASSERT_EQ(aba.gdRejeitados->rowCount(), 2);
    // Rows follow file name order, and column 2 shows a text derived from Tipo, not the stored
    // Linha.
    EXPECT_EQ(aba.gdRejeitados->item(0, 2)->text(), QStringLiteral("dia sem redução Z"));
    EXPECT_EQ(aba.gdRejeitados->item(1, 2)->text(), QStringLiteral("desconhecido"));

    aba.gdRejeitados->selectRow(1);
    // Reprocessing the selected row, which is the second file, moves that file back into ONLINE
    // and returns how many files were moved.
    EXPECT_EQ(aba.Reprocessar(), 1);
    EXPECT_EQ(QDir(Dir + QStringLiteral("ONLINE")).entryList(QDir::Files), QStringList{"00000002.S01"});
    // The grid is refreshed after reprocessing, so only the file that still has a motive remains.
    ASSERT_EQ(aba.gdRejeitados->rowCount(), 1);
    EXPECT_EQ(aba.gdRejeitados->item(0, 0)->text(), QStringLiteral("00000001.S01"));
}

TEST_F(Abas, ImportadosDoDiaEscolhido)
{
    TResumoImportacao r;
    r.Cupons = 3;
    r.CupomInicial = 1234;
    r.CupomFinal = 1236;
    r.Documentos = 3;
    r.Total = C("412.30");
    // Both the diary and the summary are registered under the same file name and key, so the tab
    // can join them into one row.
    DiarioImportacao::Registra(QStringLiteral("00000012.S01"), "abc");
    ResumoImportacao::Registra(QStringLiteral("00000012.S01"), "abc", r);

    TAbaImportados aba;
    aba.edtDia->setDate(QDate(2026, 3, 20));
    // Atualizar is called explicitly here; further down, setDate alone empties the grid, so a date
    // change also refreshes it.
    aba.Atualizar();
    ASSERT_EQ(aba.gdImportados->rowCount(), 1);
    EXPECT_EQ(aba.gdImportados->item(0, 0)->text(), QStringLiteral("10:00:00"));
    EXPECT_EQ(aba.gdImportados->item(0, 1)->text(), QStringLiteral("00000012.S01"));
    // With 3 coupons from 1234 to 1236, the column shows the count followed by both numbers
    // zero-padded to six digits.
    EXPECT_EQ(aba.gdImportados->item(0, 2)->text(), QStringLiteral("3 (001234 a 001236)"));
    EXPECT_EQ(aba.gdImportados->item(0, 4)->text(), QStringLiteral("R$ 412,30"));
    aba.edtDia->setDate(QDate(2026, 3, 19));
    EXPECT_EQ(aba.gdImportados->rowCount(), 0);
}

TEST_F(Abas, ConferenciaMarcaEmVermelhoEMostraOsFaltantesNaSelecao)
{
    {
        // The block ends the TRuxo's lifetime before the controller and the tab touch the data.
        TRuxo ruxo(Dir);
        TReg_017& z = ruxo.Retorno()->Reg_017.Add();
        z.Numero_do_ECF = 1;
        z.Numero_do_CRO = 3;
        z.Data_Reducao = TDateTime::Encode(2026, 3, 19);
        // COO 10 to 12 are the day's coupons and 13 is the Z reduction itself; GT going from
        // 100.00 to 130.00 means 30.00 was sold that day.
        z.COO_Inicial = 10;
        z.COO_Final = 12;
        z.COO_Reducao_Z = 13;
        z.GT_Inicial = C("100.00");
        z.GT_Final = C("130.00");
        ASSERT_TRUE(ConverterReducaoZ(ruxo, TDateTime::Encode(2026, 3, 1)));
    }
    TVEN_NOTACController c;
    TVEN_NOTAC d;
    d.Codigo_da_Empresa = QStringLiteral("0001");
    // Only coupon 11 has a document, and its 30.00 matches the GT difference; coupons 10 and 12
    // have no document, so the row reads "Difere" and the detail lists "10, 12".
    d.Numero_do_Documento = QStringLiteral("000011");
    d.Serie_do_Documento = QStringLiteral("X103");
    d.Data_de_Emissao = TDateTime::Encode(2026, 3, 19);
    d.Valor_Mercadoria = C("30.00");
    ASSERT_TRUE(c.daoNOTAC->Inserir(d));

    TAbaConferencia aba;
    aba.edtInicio->setDate(QDate(2026, 3, 1));
    aba.edtFim->setDate(QDate(2026, 3, 20));
    aba.Conferir();
    ASSERT_EQ(aba.gdConferencia->rowCount(), 1);
    EXPECT_EQ(aba.gdConferencia->item(0, 11)->text(), QStringLiteral("Difere"));
    // No list of the day's coupons came with this reduction: its other documents are not known.
    EXPECT_EQ(aba.gdConferencia->item(0, 6)->text(), QStringLiteral("-"));
    // Column 0 of a row that differs is painted pure red.
    EXPECT_EQ(aba.gdConferencia->item(0, 0)->foreground().color(), QColor(255, 0, 0));
    aba.gdConferencia->selectRow(0);
    EXPECT_TRUE(aba.lbDetalhe->text().contains(QStringLiteral("10, 12"))) << aba.lbDetalhe->text().toStdString();
}

}  // namespace
