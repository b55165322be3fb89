// Every text Ruxo can send reaches the ERP whole: a coupon whose text fields are filled to the
// last character of their widths is imported, and the documents hold those texts uncut.

#include "AmbienteImportacao.h"

#include <QFileInfo>

namespace {

using namespace TesteImportacao;

// Texts that decide something (cancelled, taxation, service, conditions, states) keep their
// one or two characters; every longer text field is filled to its width.
template <class T>
void EncheTextos(T& reg)
{
    for (const Ruxo::TCampo<T>& c : T::Layout())
        if (c.Codificacao == Ruxo::TCodificacao::X && c.Largura >= 3)
            reg.*std::get<QString T::*>(c.Campo) = QString(c.Largura, u'W');
}

TEST_F(Importacao, TextosNaLarguraTodaChegamInteiros)
{
    TReg_011 cupom = Cupom(101, "20");
    EncheTextos(cupom);
    TReg_012 item = Item(101, 1, "000001", "2", "10");
    EncheTextos(item);
    TReg_013 pagto = Pagto(101, 1, "20");
    EncheTextos(pagto);
    TArquivoCupons f;
    f << cupom << item << pagto;
    Deposita(QStringLiteral("00004001.S01"), f.Linhas);

    Importa(QStringLiteral("00004001.S01"));

    ASSERT_FALSE(QFileInfo::exists(Dir + QStringLiteral("ONLINE/REJEITADOS"))) << Log.LtLog().join(u'\n').toStdString();
    const auto doc = Documento("000101");
    EXPECT_EQ(doc->Razao_Social, cupom.Nome_cliente);
    EXPECT_EQ(doc->Endereco, cupom.Endereco);
    EXPECT_EQ(doc->Bairro, cupom.Bairro);
    EXPECT_EQ(doc->Telefone, cupom.Telefone);
    EXPECT_EQ(doc->Observacao_na_Nota_Fiscal, cupom.Obs_1 + QStringLiteral("   ") + cupom.Obs_2);
    // Not in the catalogue under that code: the row keeps the coupon's own description and unit.
    EXPECT_EQ(LinhaItem("000101", 1)->Descricao_do_Item, item.Descricao_do_produto);
    EXPECT_EQ(LinhaItem("000101", 1)->Unidade_Fiscal, item.Unidade);
    EXPECT_EQ(Parcela("000101", "01")->Observacao, pagto.Observacao);
}

}  // namespace
