/*
 * Holds one plain class per record type with the fields of a line of Ruxo's fixed-width files,
 * plus an owning collection for the record types that repeat within a file. Each record class has
 * public fields, a read-only record-type code, a compile-time Tamanho and a static Layout() that
 * returns Ruxo::TCampo entries typed on that same class. The Layout() return type is what ties an
 * instance to its line format. Headers 001 and 101 also carry a file kind and a layout version;
 * 001 takes its file kind from its constructor, while 101's is fixed. TColecaoRegistros keeps each
 * item behind a unique_ptr, so references it hands out stay usable until Clear or its destruction.
 * The seven TReg_0xxCollection structs are only named instantiations of it.
 */
#pragma once

#include "support/uErros.h"
#include "exchange/uRuxoLayout.h"

#include <QString>

#include <memory>
#include <vector>

// The records of Ruxo's fixed-width files, one class per record type, fields in line order.
// The record type (and, in the headers, the file kind and the layout version) are set at
// construction and only the line writers read them.

class TReg_001
{
public:
    // The file kind is the only header text a caller chooses. It is moved in here and can
    // afterwards only be read through Tipo_de_Arquivo; left as the default, it stays an empty
    // QString.
    explicit TReg_001(QString tipoDeArquivo = QString()) : FTipo_de_Arquivo(std::move(tipoDeArquivo)) {}

    QString CNPJ;
    TDateTime Data;
    TDateTime Horario;
    int Especifico_para_o_PAF = 0;

    // The accessor is named Tipo_de_registro here and in 099 and 101, but Tipo_do_registro in the
    // other record classes, so generic code cannot call one name on all of them.
    const QString& Tipo_de_registro() const { return FTipo_de_registro; }
    const QString& Tipo_de_Arquivo() const { return FTipo_de_Arquivo; }
    const QString& Versao_do_Layout() const { return FVersao_do_Layout; }

    // Being static constexpr, the size can be read from the type alone, without building a record:
    // TReg_001::Tamanho is 41.
    static constexpr int Tamanho = 41;
    // Layout returns a const reference, so every caller shares one list rather than receiving its
    // own. Its entries are typed on TReg_001, so they cannot be handed a record of another class.
    static const std::vector<Ruxo::TCampo<TReg_001>>& Layout();

private:
    QString FTipo_de_registro = QStringLiteral("001");
    QString FTipo_de_Arquivo;
    // The version is set by a member initialiser with no setter, so it is "009" in every 001
    // header, as it is in 101.
    QString FVersao_do_Layout = QStringLiteral("009");
};

class TReg_011
{
public:
    // Integers start at 0, and the other fields start at their types' own defaults. A record made
    // by Add with nothing assigned therefore still has a defined value in every field.
    int PK_Cupom = 0;
    int Numero_do_ECF = 0;
    int Numero_do_Cupom = 0;
    TDateTime Data;
    Currency Valor_dos_Produtos;
    Currency Valor_do_desconto;
    Currency Valor_do_Acrescimo;
    Currency Valor_do_Cupom;
    QString CNPJ_CPF;
    QString Nome_cliente;
    QString Endereco;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString Telefone;
    QString Vendedor;
    QString Operador;
    QString Cancelado;
    QString Operador_autorizou_Cancelamento;
    QString Obs_1;
    QString Obs_2;
    QString Tabela_de_Precos;
    TDateTime Horario_de_inicio;
    TDateTime Horario_de_termino;
    int CCF = 0;
    QString Codigo_Cliente;
    int Condicao_de_pagamento = 0;
    int Numero_do_DAV = 0;
    int Numero_da_Prevenda = 0;
    QString Complemento_01;
    QString Complemento_02;
    QString Complemento_03;
    QString Complemento_04;
    // This is the only field name with an accented letter, so code that refers to it must spell it
    // with the ú.
    QString Número_do_Docto_SG;
    QString MD5;
    QString Identificacao_PV_CC;
    int Numero_de_pessoas = 0;
    int COO_de_cancelamento = 0;
    QString Operador_que_liberou_desconto;
    Currency Valor_de_ICMS;
    Currency Valor_de_ISS;
    QString CPF_Cliente;
    QString CNPJ_Administradora;
    QString Titulo_de_Capitalizacao;

    const QString& Tipo_do_registro() const { return FTipo_do_registro; }

    static constexpr int Tamanho = 661;
    static const std::vector<Ruxo::TCampo<TReg_011>>& Layout();

private:
    QString FTipo_do_registro = QStringLiteral("011");
};

class TReg_012
{
public:
    int PK_Cupom = 0;
    int Numero_do_ECF = 0;
    int Numero_do_Cupom = 0;
    QString Codigo_Produto;
    QString Descricao_do_produto;
    QString Unidade;
    Currency Quantidade;
    Currency Preco_de_venda;
    Currency Valor_do_desconto;
    Currency Valor_do_acrescimo;
    QString Tributacao;
    Currency Aliquota;
    QString Cancelado;
    QString Operador;
    int Ordem_do_item = 0;
    QString IAT;
    int Indice_da_aliquota = 0;
    QString Servico;
    QString Atendente;
    QString Codigo_adicional_informado;
    QString MD5;
    QString Codigo_do_KIT;
    QString Ordem_do_lancamento_do_KIT;
    QString Operador_que_liberou_desconto;

    const QString& Tipo_do_registro() const { return FTipo_do_registro; }

    // Two items are the same when every field of the line is: texts exactly, amounts by value.
    bool operator==(const TReg_012&) const = default;

    static constexpr int Tamanho = 281;
    static const std::vector<Ruxo::TCampo<TReg_012>>& Layout();

private:
    // The defaulted operator== compares this member along with the public fields. Since it holds
    // "012" in every instance, it never makes two items differ.
    QString FTipo_do_registro = QStringLiteral("012");
};

class TReg_013
{
public:
    int PK_Cupom = 0;
    int Parcela = 0;
    int Numero_do_ECF = 0;
    int Numero_do_Cupom = 0;
    int Forma_de_pagamento = 0;
    Currency Valor;
    TDateTime Data_de_Vencimento;
    QString Cancelado;
    QString Observacao;
    QString Condicao_de_Pagamento;
    QString MD5;
    QString Codigo_NSU;
    QString Rede_autorizadora;
    QString Bandeira;
    int Numero_de_parcelas = 0;
    QString Codigo_de_autorizacao;
    QString Codigo_de_controle;
    Currency Taxa;
    int Codigo_tipo_servico = 0;
    QString Tipo_de_Transacao;
    QString Tipo_do_Troco;

    const QString& Tipo_do_registro() const { return FTipo_do_registro; }

    static constexpr int Tamanho = 403;
    static const std::vector<Ruxo::TCampo<TReg_013>>& Layout();

private:
    QString FTipo_do_registro = QStringLiteral("013");
};

class TReg_017
{
public:
    int PK_Cupom = 0;
    int COO_Inicial = 0;
    int COO_Final = 0;
    Currency GT_Inicial;
    Currency GT_Final;
    int CRZ = 0;
    Currency Total_Cancelados;
    Currency Total_Acrescimo;
    Currency Total_Descontos;
    Currency Total_Isento;
    Currency Total_nao_incidencia;
    Currency Total_de_Substituicao;
    TDateTime Data_Reducao;
    TDateTime Hora_Reducao;
    int Numero_do_ECF = 0;
    Currency Total_Bruto;
    int COO_Reducao_Z = 0;
    TDateTime Data_Emissao_Reducao_Z;
    QString Manual_Automatico;
    Currency Cancelado_ISS;
    Currency Acrescimo_ISS;
    Currency Desconto_ISS;
    Currency Isento_ISS;
    Currency Nao_incidente_ISS;
    Currency Substituicao_tributaria_ISS;
    QString Numero_de_Serie_do_ECF;
    QString Marca_do_ECF;
    QString Modelo_do_ECF;
    QString MF_Adicional;
    int Numero_do_CRO = 0;
    QString MD5;

    const QString& Tipo_do_registro() const { return FTipo_do_registro; }

    static constexpr int Tamanho = 376;
    static const std::vector<Ruxo::TCampo<TReg_017>>& Layout();

private:
    QString FTipo_do_registro = QStringLiteral("017");
};

class TReg_018
{
public:
    int PK_Cupom = 0;
    Currency Aliquota;
    Currency Base_de_calculo;
    Currency Valor_Imposto;
    int Numero_do_ECF = 0;
    int Indice_da_aliquota = 0;
    QString Servico;
    QString MD5;

    const QString& Tipo_do_registro() const { return FTipo_do_registro; }

    static constexpr int Tamanho = 90;
    static const std::vector<Ruxo::TCampo<TReg_018>>& Layout();

private:
    QString FTipo_do_registro = QStringLiteral("018");
};

class TReg_020
{
public:
    TDateTime Data;
    QString Codigo_do_produto;
    QString Descricao_Produto;
    Currency Quantidade;
    Currency Valor_do_Produto;
    QString Codigo_de_Posse;
    QString CNPJ;
    QString Inscricao_Estadual;
    QString UF;
    QString Unidade;

    const QString& Tipo_do_registro() const { return FTipo_do_registro; }

    static constexpr int Tamanho = 131;
    static const std::vector<Ruxo::TCampo<TReg_020>>& Layout();

private:
    QString FTipo_do_registro = QStringLiteral("020");
};

class TReg_035
{
public:
    QString Codigo_do_produto;
    Currency Quantidade_em_estoque;
    TDateTime Data;
    TDateTime Hora;

    const QString& Tipo_do_registro() const { return FTipo_do_registro; }

    static constexpr int Tamanho = 50;
    static const std::vector<Ruxo::TCampo<TReg_035>>& Layout();

private:
    QString FTipo_do_registro = QStringLiteral("035");
};

class TReg_099
{
public:
    int Registros = 0;

    const QString& Tipo_de_registro() const { return FTipo_de_registro; }

    static constexpr int Tamanho = 13;
    static const std::vector<Ruxo::TCampo<TReg_099>>& Layout();

private:
    QString FTipo_de_registro = QStringLiteral("099");
};

class TReg_101
{
public:
    // The owner is accepted and discarded, so passing one ties the record's lifetime to nothing;
    // the record lives by ordinary C++ scope.
    explicit TReg_101(void* AOwner = nullptr) { Q_UNUSED(AOwner); }

    QString CNPJ;
    TDateTime Data_Inicial;
    TDateTime Horario_Inicial;
    TDateTime Data_Final;
    TDateTime Horario_Final;
    int Especifico_para_o_PAF = 0;

    const QString& Tipo_de_registro() const { return FTipo_de_registro; }
    const QString& Tipo_de_Arquivo() const { return FTipo_de_Arquivo; }
    const QString& Versao_do_Layout() const { return FVersao_do_Layout; }

    static constexpr int Tamanho = 55;
    static const std::vector<Ruxo::TCampo<TReg_101>>& Layout();

private:
    QString FTipo_de_registro = QStringLiteral("101");
    // Unlike TReg_001, the file kind is fixed at "RET", and no constructor argument can change it.
    QString FTipo_de_Arquivo = QStringLiteral("RET");
    QString FVersao_do_Layout = QStringLiteral("009");
};

// A collection owns its items; Add appends in constant amortised time, so a file of fifty
// thousand coupons reads in one pass. Items stay where they are when others are added.
template <class T>
class TColecaoRegistros
{
public:
    // As in the records, the owner is ignored; the collection alone owns its items.
    explicit TColecaoRegistros(void* AOwner = nullptr) { Q_UNUSED(AOwner); }
    // Declaring the copy operations deleted also suppresses the implicit move operations, so a
    // collection can be neither copied nor moved and must be passed by reference.
    TColecaoRegistros(const TColecaoRegistros&) = delete;
    TColecaoRegistros& operator=(const TColecaoRegistros&) = delete;

    T& Add()
    {
        // make_unique value-initialises the record through its default member initialisers. The
        // reference returned points at the new last item: with Count 2, Add returns the third item
        // and Count becomes 3. That reference survives later Adds, because a reallocation moves
        // only the pointer.
        FItens.push_back(std::make_unique<T>());
        return *FItens.back();
    }

    // The method is const yet returns a modifiable T&, because the vector's constness does not
    // reach the records the pointers own.
    T& Items(int Index) const
    {
        // Valid indices run from 0 to Count()-1. With Count 3, both Items(3) and Items(-1) throw
        // EListError, with the bad index in the message.
        if (Index < 0 || Index >= Count())
            throw EListError(QStringLiteral("Índice de lista fora dos limites (%1)").arg(Index));
        return *FItens[size_t(Index)];
    }

    // The size is narrowed to int to match the int indices that Items takes.
    int Count() const { return int(FItens.size()); }
    // Destroys every item, so any reference obtained from Add, Items or an iterator dangles
    // afterwards.
    void Clear() { FItens.clear(); }

    // Walking the items in order, as `for (TReg_012& item : colecao)`.
    class Iterador
    {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit Iterador(Base b) : FBase(b) {}
        // Dereferences twice: first the vector iterator to reach the unique_ptr, then the
        // unique_ptr to reach the record.
        T& operator*() const { return **FBase; }
        T* operator->() const { return FBase->get(); }
        Iterador& operator++()
        {
            ++FBase;
            return *this;
        }
        // Only == and prefix ++ exist. Range-for still works because C++20 rewrites the != it
        // needs as !(a == b).
        bool operator==(const Iterador& o) const { return FBase == o.FBase; }

    private:
        Base FBase;
    };
    // begin and end are const but yield T&, so a range-for over a const collection can still
    // modify items in place.
    Iterador begin() const { return Iterador(FItens.cbegin()); }
    Iterador end() const { return Iterador(FItens.cend()); }

private:
    std::vector<std::unique_ptr<T>> FItens;
};

// The using-declaration inherits the owner-taking constructor, so TReg_011Collection(owner)
// compiles; none of these structs adds anything else.
struct TReg_011Collection : public TColecaoRegistros<TReg_011> { using TColecaoRegistros::TColecaoRegistros; };
struct TReg_012Collection : public TColecaoRegistros<TReg_012> { using TColecaoRegistros::TColecaoRegistros; };
struct TReg_013Collection : public TColecaoRegistros<TReg_013> { using TColecaoRegistros::TColecaoRegistros; };
struct TReg_017Collection : public TColecaoRegistros<TReg_017> { using TColecaoRegistros::TColecaoRegistros; };
struct TReg_018Collection : public TColecaoRegistros<TReg_018> { using TColecaoRegistros::TColecaoRegistros; };
struct TReg_020Collection : public TColecaoRegistros<TReg_020> { using TColecaoRegistros::TColecaoRegistros; };
struct TReg_035Collection : public TColecaoRegistros<TReg_035> { using TColecaoRegistros::TColecaoRegistros; };
