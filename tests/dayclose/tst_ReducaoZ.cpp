// The conversion of Ruxo's reductions into VEN_ECF_C, VEN_ECF_T and VEN_ECF_S, on a real data drive.

#include "AmbienteReducao.h"

#include "support/uErros.h"

namespace {

TEST(SerieReducaoZ, NumeroDoECFSemZerosECRODeDoisDigitos)
{
    // Each case pairs a printer number and a reduction counter with the series and two-digit
    // counter they must give; for example, printer 12 with counter 1 gives "X" + "12" + "01" =
    // "X1201", so the printer number is not padded but the counter is.
    struct Caso { int ecf; int cro; const char* serie; const char* cro2; };
    const Caso casos[] = {
        {1, 3, "X103", "03"},
        {12, 1, "X1201", "01"},
        {1, 123, "X112", "12"},  // a longer counter keeps its first two digits
        {7, 0, "X700", "00"},
    };
    for (const Caso& c : casos) {
        // The streamed printer/counter pair names the failing case, since the loop runs all cases
        // in one test.
        EXPECT_EQ(SerieReducaoZ(c.ecf, c.cro), QString::fromLatin1(c.serie)) << c.ecf << "/" << c.cro;
        EXPECT_EQ(DoisDigitos(c.cro), QString::fromLatin1(c.cro2)) << c.cro;
    }
}

// Each Converte call builds a fresh Ruxo answer from the given records and runs the conversion on
// the fixture's drive, while Aliquotas reads back what it wrote.
class Conversao : public AmbienteReducao
{
protected:
    // A fresh integrator object per run, as each import makes one.
    bool Converte(const std::vector<TReg_017>& reducoes, const std::vector<TReg_018>& aliquotas, TDateTime inicio)
    {
        // The integrator is rooted at the fixture's folder, and its answer starts empty, so only
        // the records passed in take part.
        TRuxo ruxo(Dir);
        for (const TReg_017& z : reducoes)
            ruxo.Retorno()->Reg_017.Add() = z;
        for (const TReg_018& r : aliquotas)
            ruxo.Retorno()->Reg_018.Add() = r;
        // Returns the conversion's own result (false when the answer holds no reduction); database
        // exceptions are not caught here, which lets FalhaNoMeioDesfazARespostaInteira expect
        // them.
        return ConverterReducaoZ(ruxo, inicio);
    }

    // The tax name fills both the column suffix and the table, so one query reads ICMS rows from
    // ECF_T and ISSQN rows from ECF_S; each row comes back '|'-joined, ordered by date and then
    // rate.
    QStringList Aliquotas(const char* tabela, const char* coluna) const
    {
        const QString c = QString::fromLatin1(coluna);
        return Bruto(QStringLiteral("select \"Codigo da Empresa\", \"Serie do Documento\", \"Data\", "
                                    "\"Indice Aliquota\", \"Aliquota de %1\", \"Base de Calculo %1\", "
                                    "\"Valor do %1\" from \"%2\" order by \"Data\", \"Aliquota de %1\"")
                         .arg(c, QString::fromLatin1(tabela)));
    }
};

// The order must match the expected values below, and no name may contain ", ", because the same
// text is split on it to label a failing column.
const char* const ColunasC =
    "\"Codigo da Empresa\", \"Serie do Documento\", \"Data\", \"Nome Fantasia Empresa\", \"Numero Sequencia\", "
    "\"Numero Cupom Inicial\", \"Numero Cupom Final\", \"Numero Cupom Reducao\", \"Contador Reducao\", "
    "\"Totalizador Inicial\", \"Totalizador Final\", \"Cancelados\", \"Descontos\", \"Isento\", "
    "\"Nao Incidencia\", \"Substituicao Tributaria\", \"Acrescimos\", \"Acrescimos Financeiros\", \"Sangria\", "
    "\"Suprimentos\", \"ISSQN\", \"Numero do ECF\", \"Numero Serie Fabricacao\", \"ISSQN Cancelados\", "
    "\"ISSQN Descontos\", \"ISSQN Acrescimos\", \"ISSQN Isento\", \"ISSQN Nao Incidencia\", "
    "\"ISSQN Subs. Tributaria\", \"Data Emissao\", \"Reinicio Operacao\", \"Codigo_Usuario\", \"Data_Inclusao\", "
    "\"Hora_Inclusao\", \"Numero_Controle_dia\"";

TEST_F(Conversao, ReducaoNovaPreencheCadaColunaDeVEN_ECF_C)
{
    // The fourth argument is the counter: with printer 1 and counter 123 the series is "X112", the
    // system counter becomes "12", and "Reinicio Operacao" keeps the full 123.
    ASSERT_TRUE(Converte({Reducao(1, Dia(19), 1, 123)}, {}, Dia(1)));

    // "<null>" marks a null column, which is how a new reduction's "Data Emissao" is expected to
    // read.
    const QStringList linhas = Bruto(QStringLiteral("select %1 from \"ECF_C\"").arg(QString::fromLatin1(ColunasC)));
    ASSERT_EQ(linhas.size(), 1);
    const QStringList v = linhas.first().split(u'|');
    const QStringList esperado{
        "0001", "X112", "2026-03-19", "LOJA DEMO", "000000", "101", "201", "301", "41",
        "1000.11", "2000.22", "3.33", "5.55", "6.66", "7.77", "8.88", "4.44",
        "0.0", "0.0", "0.0", "0.0", "1", "BE0910SERIE",
        "1.01", "1.03", "1.02", "1.04", "1.05", "1.06",
        "<null>", "123", "0007", "2026-03-20", "10:00", "000042"};
    // Checking the size first keeps the loop index inside both esperado and nomes.
    ASSERT_EQ(v.size(), esperado.size());
    const QStringList nomes = QString::fromLatin1(ColunasC).split(QStringLiteral(", "));
    for (qsizetype i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i], esperado[i]) << nomes[i].toStdString();
    // The day-closing check of the coupon import reads the counter from here.
    EXPECT_EQ(Sys_.Numero_do_CRO, QStringLiteral("12"));
    EXPECT_TRUE(Linhas().contains(QStringLiteral("Aguarde, Convertendo Reducao Z")));
}

TEST_F(Conversao, MesmaRespostaDuasVezesAtualizaAsMesmasLinhas)
{
    TReg_017 z = Reducao(1, Dia(19));
    const std::vector<TReg_018> aliquotas{Aliquota(1, "T", "18.00", "100.00", "18.00", 1),
                                          Aliquota(1, "S", "5.00", "40.00", "2.00", 2)};
    ASSERT_TRUE(Converte({z}, aliquotas, Dia(1)));
    // A hand-set issue date that the second conversion must leave untouched while it rewrites the
    // other columns.
    ExecutaBruto(QStringLiteral("update \"ECF_C\" set \"Data Emissao\" = '2026-03-19'"));

    // The new clock makes the update's inclusion date and time (2026-03-21 08:15) distinguishable
    // from the first run's 2026-03-20 10:00.
    Relogio(QDateTime(QDate(2026, 3, 21), QTime(8, 15)));
    z.GT_Final = C("2500.00");
    ASSERT_TRUE(Converte({z}, aliquotas, Dia(1)));

    EXPECT_EQ(Contagem("ECF_C"), 1);
    EXPECT_EQ(Contagem("ECF_T"), 1);
    EXPECT_EQ(Contagem("ECF_S"), 1);
    EXPECT_EQ(Bruto(QStringLiteral("select \"Totalizador Final\", \"Data_Inclusao\", \"Hora_Inclusao\", "
                                   "\"Data Emissao\" from \"ECF_C\"")),
              QStringList{QStringLiteral("2500.0|2026-03-21|08:15|2026-03-19")});
}

TEST_F(Conversao, ReducoesAntesDaDataInicialFicamDeFora)
{
    // Start day 4 drops the reduction of day 3 and keeps day 4, so the start date is inclusive;
    // only the kept reduction's 12% rate, with index 2 written as "02", reaches ECF_T, and its
    // counter 5 becomes "05".
    ASSERT_TRUE(Converte({Reducao(1, Dia(3), 1, 4), Reducao(2, Dia(4), 1, 5)},
                         {Aliquota(1, "T", "18.00", "10.00", "1.80", 1), Aliquota(2, "T", "12.00", "20.00", "2.40", 2)},
                         Dia(4)));

    EXPECT_EQ(Bruto(QStringLiteral("select \"Data\", \"Serie do Documento\" from \"ECF_C\"")),
              QStringList{QStringLiteral("2026-03-04|X105")});
    EXPECT_EQ(Aliquotas("ECF_T", "ICMS"), QStringList{QStringLiteral("0001|X105|2026-03-04|02|12.0|20.0|2.4")});
    EXPECT_EQ(Sys_.Numero_do_CRO, QStringLiteral("05"));
}

TEST_F(Conversao, AliquotasVaoParaTOuSPeloServico)
{
    // "T" lines land in ECF_T under the ICMS columns and "S" lines in ECF_S under ISSQN; the
    // repeated 18% line replaces index, base and value (04, 150, 27) rather than adding, and the
    // lines with key 99 or printer 2 match no reduction and are dropped.
    ASSERT_TRUE(Converte({Reducao(7, Dia(19))},
                         {
                             Aliquota(7, "T", "18.00", "100.00", "18.00", 1),
                             Aliquota(7, "S", "5.00", "40.00", "2.00", 2),
                             Aliquota(7, "S", "2.00", "50.00", "1.00", 3),
                             // The same rate again: it updates the row the first line inserted.
                             Aliquota(7, "T", "18.00", "150.00", "27.00", 4),
                             // Lines of no reduction in the answer: another reduction's key,
                             // and the same key from another printer.
                             Aliquota(99, "T", "7.00", "10.00", "0.70", 5),
                             Aliquota(7, "T", "12.00", "10.00", "1.20", 6, 2),
                         },
                         Dia(1)));

    EXPECT_EQ(Aliquotas("ECF_T", "ICMS"), QStringList{QStringLiteral("0001|X103|2026-03-19|04|18.0|150.0|27.0")});
    EXPECT_EQ(Aliquotas("ECF_S", "ISSQN"), (QStringList{QStringLiteral("0001|X103|2026-03-19|03|2.0|50.0|1.0"),
                                                        QStringLiteral("0001|X103|2026-03-19|02|5.0|40.0|2.0")}));
}

TEST_F(Conversao, RespostaSemReducaoNaoGravaNada)
{
    Sys_.Numero_do_CRO = QStringLiteral("05");
    // A rate line alone is not enough: without a reduction the call returns false, logs the error,
    // writes no row and leaves the counter at the "05" set above.
    EXPECT_FALSE(Converte({}, {Aliquota(1, "T", "18.00", "10.00", "1.80", 1)}, Dia(1)));

    EXPECT_TRUE(Linhas().contains(QStringLiteral("Erro   : Redução não importada arquivo sem movimentações")));
    EXPECT_EQ(Contagem("ECF_C"), 0);
    EXPECT_EQ(Contagem("ECF_T"), 0);
    EXPECT_EQ(Sys_.Numero_do_CRO, QStringLiteral("05"));
}

// A rate row the database refuses, in the second reduction of the answer: nothing of the
// answer stays, not even the first reduction that went through, and the counter is not moved.
TEST_F(Conversao, FalhaNoMeioDesfazARespostaInteira)
{
    // Only the second reduction's 7% rate line is refused, so the first reduction has already been
    // written when the exception is raised.
    Recusa("ECF_T", "new.\"Aliquota de ICMS\" = 7", "aliquota recusada");
    Sys_.Numero_do_CRO = QStringLiteral("05");

    EXPECT_THROW(Converte({Reducao(1, Dia(18), 1, 8), Reducao(2, Dia(19), 1, 9)},
                          {Aliquota(1, "T", "18.00", "10.00", "1.80", 1), Aliquota(2, "T", "7.00", "10.00", "0.70", 2)},
                          Dia(1)),
                 EDatabaseError);

    // No transaction is left open, and none of the first reduction's rows remain.
    EXPECT_FALSE(TSessao::Padrao().InTransaction());
    EXPECT_EQ(Contagem("ECF_C"), 0);
    EXPECT_EQ(Contagem("ECF_T"), 0);
    EXPECT_EQ(Sys_.Numero_do_CRO, QStringLiteral("05"));
    EXPECT_TRUE(Linhas().filter(QStringLiteral("aliquota recusada")).size() > 0);

    // The same answer goes through once the database accepts it again.
    SemRecusa("ECF_T");
    // The same answer then converts completely, and the counter ends at the later reduction's 9,
    // written as "09".
    EXPECT_TRUE(Converte({Reducao(1, Dia(18), 1, 8), Reducao(2, Dia(19), 1, 9)},
                         {Aliquota(1, "T", "18.00", "10.00", "1.80", 1), Aliquota(2, "T", "7.00", "10.00", "0.70", 2)},
                         Dia(1)));
    EXPECT_EQ(Contagem("ECF_C"), 2);
    EXPECT_EQ(Contagem("ECF_T"), 2);
    EXPECT_EQ(Sys_.Numero_do_CRO, QStringLiteral("09"));
}

}  // namespace
