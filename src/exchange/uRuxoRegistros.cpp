/*
 * Describes each fixed-width Ruxo line type field by field, as tables that the generic readers and
 * writers in the layout header walk in order. Each Layout() builds its table once, on first call,
 * as a function-local static and returns a reference to it, so reading thousands of coupon lines
 * costs one construction per record type. A field's Codificacao decides which member type its
 * entry must point to: S, X, KX, KN and DX need a QString, N an int, V, R and Q a Currency, D8 and
 * H6 a TDateTime. A mismatch makes std::get throw when the field is written, or read for any
 * coding but S.
 */
#include "exchange/uRuxoRegistros.h"

#include "support/uCp1252.h"

using Ruxo::TCampo;
using C = Ruxo::TCodificacao;

namespace Ruxo {
// GravarLinha falls back to this when a text field holds a character outside ASCII. It first
// truncates what it had already appended for that line, then encodes the whole GerarLinha text, so
// bytes that were in `bytes` before the line stay untouched.
void AcrescentaCp1252(QByteArray& bytes, QStringView texto) { bytes += CodificaCp1252(texto); }
}  // namespace Ruxo

// Positions are 1-based, and each field starts where the one before ends (4+14=18, 18+3=21, and so
// on), giving a 41-character line. The writers append fields in vector order without looking at
// Posicao, so the order here is what places each field in a written line.
const std::vector<TCampo<TReg_001>>& TReg_001::Layout()
{
    using T = TReg_001;
    // CNPJ as KX keeps only its digits, left-aligned and padded with blanks: "12.345.678/0001-90"
    // is written as "12345678000190". S fields are written from their members but skipped when
    // reading, so reading a line leaves those members as they were.
    static const std::vector<TCampo<T>> l = {
        {"Tipo_de_registro", 1, 3, C::S, &T::FTipo_de_registro},
        {"CNPJ", 4, 14, C::KX, &T::CNPJ},
        {"Tipo_de_Arquivo", 18, 3, C::S, &T::FTipo_de_Arquivo},
        {"Data", 21, 8, C::D8, &T::Data},
        {"Horario", 29, 6, C::H6, &T::Horario},
        {"Especifico_para_o_PAF", 35, 4, C::N, &T::Especifico_para_o_PAF},
        {"Versao_do_Layout", 39, 3, C::S, &T::FVersao_do_Layout},
    };
    // Every call returns this same vector, and CampoPorNome hands out pointers into it. Those
    // pointers stay valid because the static table is const once built.
    return l;
}

// The last field, at 655 with width 7, ends the line at character 661. CampoPorNome compares names
// through QString::fromUtf8, so an entry with a non-ASCII name such as "Número_do_Docto_SG"
// matches only if its literal is stored as UTF-8.
const std::vector<TCampo<TReg_011>>& TReg_011::Layout()
{
    using T = TReg_011;
    // V fields carry two implied decimals. 1234.56 has raw 12345600, which EmUnidades divides by
    // 100 to get 123456, written zero-padded as "0000000123456". Reading that back, LerImplicito
    // takes the exponent 4-2-0=2 and gives raw 12345600 again.
    static const std::vector<TCampo<T>> l = {
        {"Tipo_do_registro", 1, 3, C::S, &T::FTipo_do_registro},
        {"PK_Cupom", 4, 10, C::N, &T::PK_Cupom},
        {"Numero_do_ECF", 14, 4, C::N, &T::Numero_do_ECF},
        {"Numero_do_Cupom", 18, 6, C::N, &T::Numero_do_Cupom},
        {"Data", 24, 8, C::D8, &T::Data},
        {"Valor_dos_Produtos", 32, 13, C::V, &T::Valor_dos_Produtos},
        {"Valor_do_desconto", 45, 13, C::V, &T::Valor_do_desconto},
        {"Valor_do_Acrescimo", 58, 13, C::V, &T::Valor_do_Acrescimo},
        {"Valor_do_Cupom", 71, 13, C::V, &T::Valor_do_Cupom},
        {"CNPJ_CPF", 84, 14, C::X, &T::CNPJ_CPF},
        {"Nome_cliente", 98, 30, C::X, &T::Nome_cliente},
        {"Endereco", 128, 30, C::X, &T::Endereco},
        {"Bairro", 158, 20, C::X, &T::Bairro},
        {"Cidade", 178, 30, C::X, &T::Cidade},
        {"UF", 208, 2, C::X, &T::UF},
        {"Telefone", 210, 15, C::X, &T::Telefone},
        {"Vendedor", 225, 10, C::X, &T::Vendedor},
        {"Operador", 235, 15, C::X, &T::Operador},
        {"Cancelado", 250, 1, C::X, &T::Cancelado},
        {"Operador_autorizou_Cancelamento", 251, 15, C::X, &T::Operador_autorizou_Cancelamento},
        {"Obs_1", 266, 25, C::X, &T::Obs_1},
        {"Obs_2", 291, 25, C::X, &T::Obs_2},
        {"Tabela_de_Precos", 316, 10, C::X, &T::Tabela_de_Precos},
        {"Horario_de_inicio", 326, 6, C::H6, &T::Horario_de_inicio},
        {"Horario_de_termino", 332, 6, C::H6, &T::Horario_de_termino},
        {"CCF", 338, 6, C::N, &T::CCF},
        {"Codigo_Cliente", 344, 15, C::X, &T::Codigo_Cliente},
        {"Condicao_de_pagamento", 359, 4, C::N, &T::Condicao_de_pagamento},
        {"Numero_do_DAV", 363, 13, C::N, &T::Numero_do_DAV},
        {"Numero_da_Prevenda", 376, 10, C::N, &T::Numero_da_Prevenda},
        {"Complemento_01", 386, 20, C::X, &T::Complemento_01},
        {"Complemento_02", 406, 20, C::X, &T::Complemento_02},
        {"Complemento_03", 426, 40, C::X, &T::Complemento_03},
        {"Complemento_04", 466, 40, C::X, &T::Complemento_04},
        {"Número_do_Docto_SG", 506, 15, C::X, &T::Número_do_Docto_SG},
        {"MD5", 521, 40, C::X, &T::MD5},
        {"Identificacao_PV_CC", 561, 15, C::X, &T::Identificacao_PV_CC},
        {"Numero_de_pessoas", 576, 4, C::N, &T::Numero_de_pessoas},
        {"COO_de_cancelamento", 580, 6, C::N, &T::COO_de_cancelamento},
        {"Operador_que_liberou_desconto", 586, 15, C::X, &T::Operador_que_liberou_desconto},
        {"Valor_de_ICMS", 601, 13, C::V, &T::Valor_de_ICMS},
        {"Valor_de_ISS", 614, 13, C::V, &T::Valor_de_ISS},
        {"CPF_Cliente", 627, 14, C::X, &T::CPF_Cliente},
        {"CNPJ_Administradora", 641, 14, C::X, &T::CNPJ_Administradora},
        {"Titulo_de_Capitalizacao", 655, 7, C::X, &T::Titulo_de_Capitalizacao},
    };
    return l;
}

// Quantidade is Q, three implied decimals: 2.5 becomes 2500 units, written as "0000000002500".
// Writing rounds half away from zero at the thousandth, while reading rounds half to even at the
// fourth decimal.
const std::vector<TCampo<TReg_012>>& TReg_012::Layout()
{
    using T = TReg_012;
    // Aliquota is R, which is written and read exactly as V, so an 18% rate in 4 characters is
    // "1800". A one-character X field such as Tributacao or Cancelado is read from bytes through
    // the shared one-character texts, and a blank one reads as an empty text.
    static const std::vector<TCampo<T>> l = {
        {"Tipo_do_registro", 1, 3, C::S, &T::FTipo_do_registro},
        {"PK_Cupom", 4, 10, C::N, &T::PK_Cupom},
        {"Numero_do_ECF", 14, 4, C::N, &T::Numero_do_ECF},
        {"Numero_do_Cupom", 18, 6, C::N, &T::Numero_do_Cupom},
        {"Codigo_Produto", 24, 20, C::X, &T::Codigo_Produto},
        {"Descricao_do_produto", 44, 40, C::X, &T::Descricao_do_produto},
        {"Unidade", 84, 3, C::X, &T::Unidade},
        {"Quantidade", 87, 13, C::Q, &T::Quantidade},
        {"Preco_de_venda", 100, 13, C::V, &T::Preco_de_venda},
        {"Valor_do_desconto", 113, 13, C::V, &T::Valor_do_desconto},
        {"Valor_do_acrescimo", 126, 13, C::V, &T::Valor_do_acrescimo},
        {"Tributacao", 139, 1, C::X, &T::Tributacao},
        {"Aliquota", 140, 4, C::R, &T::Aliquota},
        {"Cancelado", 144, 1, C::X, &T::Cancelado},
        {"Operador", 145, 15, C::X, &T::Operador},
        {"Ordem_do_item", 160, 4, C::N, &T::Ordem_do_item},
        {"IAT", 164, 1, C::X, &T::IAT},
        {"Indice_da_aliquota", 165, 2, C::N, &T::Indice_da_aliquota},
        {"Servico", 167, 1, C::X, &T::Servico},
        {"Atendente", 168, 15, C::X, &T::Atendente},
        {"Codigo_adicional_informado", 183, 20, C::X, &T::Codigo_adicional_informado},
        {"MD5", 203, 40, C::X, &T::MD5},
        {"Codigo_do_KIT", 243, 20, C::X, &T::Codigo_do_KIT},
        {"Ordem_do_lancamento_do_KIT", 263, 4, C::X, &T::Ordem_do_lancamento_do_KIT},
        {"Operador_que_liberou_desconto", 267, 15, C::X, &T::Operador_que_liberou_desconto},
    };
    return l;
}

// Data_de_Vencimento is D8. "00000000" reads as the empty date, but an empty date is written as
// day 0, "30121899", not as zeros.
const std::vector<TCampo<TReg_013>>& TReg_013::Layout()
{
    using T = TReg_013;
    // Bandeira, at 100 characters, is the widest field. PoeX cuts a longer text to the width and
    // pads a shorter one with blanks. LerX strips only trailing blanks, so leading blanks survive
    // a round trip.
    static const std::vector<TCampo<T>> l = {
        {"Tipo_do_registro", 1, 3, C::S, &T::FTipo_do_registro},
        {"PK_Cupom", 4, 10, C::N, &T::PK_Cupom},
        {"Parcela", 14, 4, C::N, &T::Parcela},
        {"Numero_do_ECF", 18, 4, C::N, &T::Numero_do_ECF},
        {"Numero_do_Cupom", 22, 6, C::N, &T::Numero_do_Cupom},
        {"Forma_de_pagamento", 28, 2, C::N, &T::Forma_de_pagamento},
        {"Valor", 30, 13, C::V, &T::Valor},
        {"Data_de_Vencimento", 43, 8, C::D8, &T::Data_de_Vencimento},
        {"Cancelado", 51, 1, C::X, &T::Cancelado},
        {"Observacao", 52, 30, C::X, &T::Observacao},
        {"Condicao_de_Pagamento", 82, 1, C::X, &T::Condicao_de_Pagamento},
        {"MD5", 83, 40, C::X, &T::MD5},
        {"Codigo_NSU", 123, 20, C::X, &T::Codigo_NSU},
        {"Rede_autorizadora", 143, 60, C::X, &T::Rede_autorizadora},
        {"Bandeira", 203, 100, C::X, &T::Bandeira},
        {"Numero_de_parcelas", 303, 3, C::N, &T::Numero_de_parcelas},
        {"Codigo_de_autorizacao", 306, 40, C::X, &T::Codigo_de_autorizacao},
        {"Codigo_de_controle", 346, 40, C::X, &T::Codigo_de_controle},
        {"Taxa", 386, 13, C::V, &T::Taxa},
        {"Codigo_tipo_servico", 399, 3, C::N, &T::Codigo_tipo_servico},
        {"Tipo_de_Transacao", 402, 1, C::X, &T::Tipo_de_Transacao},
        {"Tipo_do_Troco", 403, 1, C::X, &T::Tipo_do_Troco},
    };
    return l;
}

// GT_Inicial and GT_Final are the only 18-character V fields. If a value's units need more
// characters than the width, PoeN keeps only the first ones it would write.
const std::vector<TCampo<TReg_017>>& TReg_017::Layout()
{
    using T = TReg_017;
    // For Hora_Reducao and the other H6 fields, an invalid time is written as six blanks. A blank
    // H6 field fails DoisDigitos and reads back as the empty TDateTime.
    static const std::vector<TCampo<T>> l = {
        {"Tipo_do_registro", 1, 3, C::S, &T::FTipo_do_registro},
        {"PK_Cupom", 4, 10, C::N, &T::PK_Cupom},
        {"COO_Inicial", 14, 6, C::N, &T::COO_Inicial},
        {"COO_Final", 20, 6, C::N, &T::COO_Final},
        {"GT_Inicial", 26, 18, C::V, &T::GT_Inicial},
        {"GT_Final", 44, 18, C::V, &T::GT_Final},
        {"CRZ", 62, 6, C::N, &T::CRZ},
        {"Total_Cancelados", 68, 13, C::V, &T::Total_Cancelados},
        {"Total_Acrescimo", 81, 13, C::V, &T::Total_Acrescimo},
        {"Total_Descontos", 94, 13, C::V, &T::Total_Descontos},
        {"Total_Isento", 107, 13, C::V, &T::Total_Isento},
        {"Total_nao_incidencia", 120, 13, C::V, &T::Total_nao_incidencia},
        {"Total_de_Substituicao", 133, 13, C::V, &T::Total_de_Substituicao},
        {"Data_Reducao", 146, 8, C::D8, &T::Data_Reducao},
        {"Hora_Reducao", 154, 6, C::H6, &T::Hora_Reducao},
        {"Numero_do_ECF", 160, 4, C::N, &T::Numero_do_ECF},
        {"Total_Bruto", 164, 13, C::V, &T::Total_Bruto},
        {"COO_Reducao_Z", 177, 6, C::N, &T::COO_Reducao_Z},
        {"Data_Emissao_Reducao_Z", 183, 8, C::D8, &T::Data_Emissao_Reducao_Z},
        {"Manual_Automatico", 191, 1, C::X, &T::Manual_Automatico},
        {"Cancelado_ISS", 192, 13, C::V, &T::Cancelado_ISS},
        {"Acrescimo_ISS", 205, 13, C::V, &T::Acrescimo_ISS},
        {"Desconto_ISS", 218, 13, C::V, &T::Desconto_ISS},
        {"Isento_ISS", 231, 13, C::V, &T::Isento_ISS},
        {"Nao_incidente_ISS", 244, 13, C::V, &T::Nao_incidente_ISS},
        {"Substituicao_tributaria_ISS", 257, 13, C::V, &T::Substituicao_tributaria_ISS},
        {"Numero_de_Serie_do_ECF", 270, 20, C::X, &T::Numero_de_Serie_do_ECF},
        {"Marca_do_ECF", 290, 20, C::X, &T::Marca_do_ECF},
        {"Modelo_do_ECF", 310, 20, C::X, &T::Modelo_do_ECF},
        {"MF_Adicional", 330, 1, C::X, &T::MF_Adicional},
        {"Numero_do_CRO", 331, 6, C::N, &T::Numero_do_CRO},
        {"MD5", 337, 40, C::X, &T::MD5},
    };
    return l;
}

// The fields stay contiguous here too: 14+4=18 and 18+13=31. MD5, 40 characters from 51, ends the
// line at character 90.
const std::vector<TCampo<TReg_018>>& TReg_018::Layout()
{
    using T = TReg_018;
    static const std::vector<TCampo<T>> l = {
        {"Tipo_do_registro", 1, 3, C::S, &T::FTipo_do_registro},
        {"PK_Cupom", 4, 10, C::N, &T::PK_Cupom},
        {"Aliquota", 14, 4, C::R, &T::Aliquota},
        {"Base_de_calculo", 18, 13, C::V, &T::Base_de_calculo},
        {"Valor_Imposto", 31, 13, C::V, &T::Valor_Imposto},
        {"Numero_do_ECF", 44, 4, C::N, &T::Numero_do_ECF},
        {"Indice_da_aliquota", 48, 2, C::N, &T::Indice_da_aliquota},
        {"Servico", 50, 1, C::X, &T::Servico},
        {"MD5", 51, 40, C::X, &T::MD5},
    };
    return l;
}

// CNPJ here is KN, not KX: its digits go right-aligned with leading zeros, so "1234" becomes
// "00000000001234". Inscricao_Estadual (DX) keeps its digits left-aligned, followed by blanks. All
// three codings read back as text with only trailing blanks removed, so the leading zeros of a KN
// field are kept.
const std::vector<TCampo<TReg_020>>& TReg_020::Layout()
{
    using T = TReg_020;
    static const std::vector<TCampo<T>> l = {
        {"Tipo_do_registro", 1, 3, C::S, &T::FTipo_do_registro},
        {"Data", 4, 8, C::D8, &T::Data},
        {"Codigo_do_produto", 12, 20, C::X, &T::Codigo_do_produto},
        {"Descricao_Produto", 32, 40, C::X, &T::Descricao_Produto},
        {"Quantidade", 72, 13, C::Q, &T::Quantidade},
        {"Valor_do_Produto", 85, 13, C::V, &T::Valor_do_Produto},
        {"Codigo_de_Posse", 98, 1, C::X, &T::Codigo_de_Posse},
        {"CNPJ", 99, 14, C::KN, &T::CNPJ},
        {"Inscricao_Estadual", 113, 14, C::DX, &T::Inscricao_Estadual},
        {"UF", 127, 2, C::X, &T::UF},
        {"Unidade", 129, 3, C::X, &T::Unidade},
    };
    return l;
}

// Quantidade_em_estoque uses the same Q coding as TReg_012's Quantidade. The line ends at
// character 50, after Hora at 45.
const std::vector<TCampo<TReg_035>>& TReg_035::Layout()
{
    using T = TReg_035;
    static const std::vector<TCampo<T>> l = {
        {"Tipo_do_registro", 1, 3, C::S, &T::FTipo_do_registro},
        {"Codigo_do_produto", 4, 20, C::X, &T::Codigo_do_produto},
        {"Quantidade_em_estoque", 24, 13, C::Q, &T::Quantidade_em_estoque},
        {"Data", 37, 8, C::D8, &T::Data},
        {"Hora", 45, 6, C::H6, &T::Hora},
    };
    return l;
}

// Registros is a 10-character N field. PoeN pads it with leading zeros, so 42 is written as
// "0000000042".
const std::vector<TCampo<TReg_099>>& TReg_099::Layout()
{
    using T = TReg_099;
    static const std::vector<TCampo<T>> l = {
        {"Tipo_de_registro", 1, 3, C::S, &T::FTipo_de_registro},
        {"Registros", 4, 10, C::N, &T::Registros},
    };
    return l;
}

// Same opening as TReg_001, but it holds an initial and a final date and time. These push
// Especifico_para_o_PAF to 49, and the layout version ends the line at character 55.
const std::vector<TCampo<TReg_101>>& TReg_101::Layout()
{
    using T = TReg_101;
    static const std::vector<TCampo<T>> l = {
        {"Tipo_de_registro", 1, 3, C::S, &T::FTipo_de_registro},
        {"CNPJ", 4, 14, C::KX, &T::CNPJ},
        {"Tipo_de_Arquivo", 18, 3, C::S, &T::FTipo_de_Arquivo},
        {"Data_Inicial", 21, 8, C::D8, &T::Data_Inicial},
        {"Horario_Inicial", 29, 6, C::H6, &T::Horario_Inicial},
        {"Data_Final", 35, 8, C::D8, &T::Data_Final},
        {"Horario_Final", 43, 6, C::H6, &T::Horario_Final},
        {"Especifico_para_o_PAF", 49, 4, C::N, &T::Especifico_para_o_PAF},
        {"Versao_do_Layout", 53, 3, C::S, &T::FVersao_do_Layout},
    };
    return l;
}
