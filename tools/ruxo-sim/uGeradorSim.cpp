/*
 * Builds, purely from its arguments, the line lists a simulated fiscal till would leave behind: a
 * coupon file for a batch of sales and the answer to a day-closing request. Each record is filled
 * field by field through TLinhaRuxo and then stamped with ComMd5, which must come last because the
 * digest covers the line as already filled. Each coupon draws all its random choices from a
 * generator seeded by printer, coupon number and date, and each reduction day draws from one
 * seeded by printer and day counter, so the same inputs always give the same lines. Both outputs
 * open with a 001 header and close with a 099 line counting the lines between them.
 */
#include "uGeradorSim.h"

#include "support/uCp1252.h"
#include "uRuxoLinhas.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

namespace RuxoSim {

namespace {

// What the till knows of a product beyond its code. The importer takes description, unit and
// taxes from the ERP's catalogue, so these only have to be plausible; prices, units and the
// rounding flag do matter, because the totals of the coupon are built from them.
struct TItemCatalogo
{
    const char* descricao;
    const char* unidade;
    int64_t precoCentavos;
    char tributacao;  // T taxed, F tax substitution, I exempt
    // Rate in hundredths of a percent: 700 becomes Currency 7.00 through Centavos and adds 7 % of
    // the item total to the coupon's ICMS.
    int aliquotaCentesimos;
    // Written to Indice_da_aliquota; the 018 answer below uses the same pairing of 1 with 18 %, 2
    // with 12 % and 3 with 7 %.
    int indiceAliquota;
    bool pesado;      // sold by weight: fractional quantity, total truncated
};

// Indexed by the product's position in the batch modulo its six entries, so the seventh product of
// a batch gets the first entry again.
constexpr TItemCatalogo Catalogo[] = {
    {"ARROZ AGULHINHA TIPO 1 5KG", "UN", 2490, 'T', 700, 3, false},
    {"FEIJÃO CARIOCA 1KG", "UN", 849, 'T', 700, 3, false},
    {"CAFÉ TORRADO E MOÍDO 500G", "UN", 1790, 'T', 1800, 1, false},
    {"REFRIGERANTE COLA 2L", "UN", 999, 'F', 0, 0, false},
    {"QUEIJO MUÇARELA FATIADO", "KG", 3990, 'T', 1200, 2, true},
    {"PÃO FRANCÊS", "KG", 1490, 'I', 0, 0, true},
};
constexpr int TamanhoCatalogo = int(std::size(Catalogo));

struct TClienteSim
{
    const char* nome;
    const char* endereco;
    const char* bairro;
    const char* cidade;
    const char* uf;
};

// Picked at random for the coupons that name a customer; the texts are UTF-8 and go through
// fromUtf8 before they are written.
constexpr TClienteSim Clientes[] = {
    {"JOSÉ DA SILVA", "RUA DAS FLORES, 120", "CENTRO", "SÃO PAULO", "SP"},
    {"MARIA APARECIDA SOUZA", "AV. BRASIL, 4500", "JARDIM AMÉRICA", "CAMPINAS", "SP"},
    {"JOÃO PEDRO OLIVEIRA", "RUA XV DE NOVEMBRO, 77", "VILA NOVA", "CURITIBA", "PR"},
};

// Written as Forma_de_pagamento; fpDinheiro also decides that a 013 line gets no card fields.
enum TForma { fpDinheiro = 1, fpCredito = 3, fpDebito = 4 };

// Currency's raw unit here is a hundredth of a cent: 849 cents becomes raw 84 900, and
// FormataDecimal divides by 100 to get cents back.
Currency Centavos(int64_t c) { return Currency::FromRaw(c * 100); }

// Hashes the line's CP-1252 bytes and returns 32 upper-case hex digits, which FormataX pads to the
// 40-wide MD5 field.
QString Md5(const QString& linha)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(CodificaCp1252(linha), QCryptographicHash::Md5).toHex().toUpper());
}

// The MD5 field carries the digest of the line as it was before the field was filled.
QString ComMd5(TLinhaRuxo& l)
{
    l.Texto(u"MD5", Md5(l.Linha()));
    // Any field set on l after this call would leave the digest stale, so every caller stamps a
    // line only after its last field.
    return l.Linha();
}

// Mixes printer, coupon number and Julian day into one 32-bit seed; the multiplications wrap in
// quint32, and the same three values always give the same seed.
quint32 Semente(int ecf, int coo, const QDate& data)
{
    return quint32(ecf) * 1000003u ^ quint32(coo) * 2654435761u ^ quint32(data.toJulianDay());
}

// Proposes up to three different cash amounts: the total rounded up to 5, 10, 20, 50, 100 and 200
// units, stopping at three distinct values. Example: 2 341 cents gives 2 500, 3 000 and 4 000 and
// the loop stops there; a total of 0 rounds to 0 for every note and leaves one candidate.
int64_t ProximaNota(int64_t totalCentavos, QRandomGenerator& rng)
{
    static constexpr int64_t notas[] = {500, 1000, 2000, 5000, 10000, 20000};
    std::vector<int64_t> candidatos;
    for (int64_t n : notas) {
        int64_t pago = (totalCentavos + n - 1) / n * n;
        if (candidatos.empty() || candidatos.back() != pago)
            candidatos.push_back(pago);
        if (candidatos.size() == 3)
            break;
    }
    // The rounded amounts never decrease, so comparing with the last one is enough to skip
    // repeats, and the first note always pushes, so the list is never empty.
    return candidatos[rng.bounded(int(candidatos.size()))];
}

// One 013 line to be written: forma is a TForma value, condicao is V or P as chosen below, troco
// marks the change line.
struct TPagamento
{
    int forma;
    int64_t centavos;
    QDate vencimento;
    QString observacao;
    char condicao;
    int parcelas;
    bool troco;
};

}  // namespace

// Takes the nine low decimal digits of semente, least significant first, then appends two check
// digits: each is the sum of the digits before it weighted from k+1 down to 2, times 10 modulo 11,
// with 10 written as 0. Example: seed 123456789 gives digits 987654321, sums 330 and 375, and the
// CPF 98765432100.
QString CpfValido(quint64 semente)
{
    int d[11];
    for (int i = 0; i < 9; ++i) {
        d[i] = int(semente % 10);
        semente /= 10;
    }
    // Only the nine base digits are compared; raising the last one breaks the repetition, so nine
    // 5s become 555555556 before the check digits.
    if (std::all_of(d, d + 9, [&](int x) { return x == d[0]; }))
        d[8] = (d[0] + 1) % 10;  // repeated digits are refused by every CPF check
    for (int k = 9; k <= 10; ++k) {
        int soma = 0;
        for (int i = 0; i < k; ++i)
            soma += d[i] * (k + 1 - i);
        int r = soma * 10 % 11;
        d[k] = r == 10 ? 0 : r;
    }
    QString s;
    for (int x : d)
        s += QChar(u'0' + x);
    return s;
}

// Coupon k gets COO primeiroCoo + k and its own seeded generator, so writing a batch again repeats
// the same items, payments and customers. Each coupon is appended as its 011, its 012 items and
// then its 013 payments, although the 011 is built last because it needs the item totals and the
// ICMS.
TArquivoGerado GerarArquivoCupons(const TLoteCupons& lote, const QDateTime& agora)
{
    TArquivoGerado arq;
    // A cancelled batch marks every 011, 012 and 013 line with C; otherwise the field stays blank.
    const QString cancelado = lote.cancelado ? QStringLiteral("C") : QString();
    const int nProdutos = int(lote.produtos.size());

    TLinhaRuxo cab(u"001");
    cab.Texto(u"CNPJ", lote.cnpj).Texto(u"Tipo_de_Arquivo", u"RET");
    cab.Data(u"Data", agora.date()).Hora(u"Horario", agora.time());
    cab.Inteiro(u"Especifico_para_o_PAF", lote.ecf);
    arq.linhas << cab.Linha();

    // Coupons follow each other every two and a half minutes; a batch asked late in the day is
    // moved back so that its last coupon still ends before midnight.
    const int passo = 150;
    int inicio = lote.hora.isValid() ? lote.hora.msecsSinceStartOfDay() / 1000 : 8 * 3600;
    // Keeps the last coupon's start plus its 90 s inside the day: 400 coupons need 60 000 s, so a
    // batch asked at 18:00 starts at 26 339 s, 07:18:59. A batch longer than the day starts at 0.
    inicio = std::max(0, std::min(inicio, 86399 - lote.quantidade * passo - 60));

    for (int k = 0; k < lote.quantidade; ++k) {
        const int coo = lote.primeiroCoo + k;
        QRandomGenerator rng(Semente(lote.ecf, coo, lote.data));
        // Printer times a million plus the COO's last six digits: ECF 3 with COO 1 234 567 gives 3
        // 234 567, shared by the 011 and all its 012 and 013 lines.
        const qint64 pk = qint64(lote.ecf) * 1000000 + coo % 1000000;
        TCupomGerado cupom;
        cupom.coo = coo;

        QStringList itens;
        int64_t produtosCentavos = 0;
        Exato icms;
        for (int i = 1; i <= lote.itens; ++i) {
            // Item i takes product (coo + i − 1) modulo the product count, so consecutive coupons
            // rotate through the list; with an empty list p is 0 and at() throws
            // std::out_of_range.
            const int p = nProdutos ? (coo + i - 1) % nProdutos : 0;
            const TProdutoSim& produto = lote.produtos.at(size_t(p));
            const TItemCatalogo& cat = Catalogo[p % TamanhoCatalogo];

            // Weighed goods get 0.250 to 1.999 of their unit, thousandths times 10 in raw units (1
            // 234 thousandths is raw 12 340); other items count 1 to 3.
            Currency qtd = cat.pesado ? Currency::FromRaw((250 + int64_t(rng.bounded(1750))) * 10)
                                      : Currency(1 + int(rng.bounded(3)));
            Currency preco = Centavos(cat.precoCentavos);
            // One item in four carries a unit discount of 5 or 10 %.
            Currency desconto;
            if (rng.bounded(4) == 0)
                desconto = Centavos(cat.precoCentavos * (rng.bounded(2) ? 10 : 5) / 100);

            // The item total as the printer prints it, and as the importer recomputes it:
            // quantity × price − quantity × unit discount, truncated for weighed goods (IAT T),
            // rounded otherwise.
            Exato v = Exato(qtd) * Exato(preco) - Exato(qtd) * Exato(desconto);
            Currency total = (cat.pesado ? v.Trunca(2) : v.Arredonda(2)).ToCurrency();
            // Raw back to cents, exact because the total was already cut to two places.
            produtosCentavos += total.Raw() / 100;
            // Only taxed items count, each item's tax truncated to cents before it is added: 24,90
            // at 7 % adds 1,74, not 1,743.
            if (cat.tributacao == 'T')
                icms = icms + (Exato(total) * Exato(Centavos(cat.aliquotaCentesimos)) / Exato(100)).Trunca(2);

            TLinhaRuxo l(u"012");
            l.Inteiro(u"PK_Cupom", pk).Inteiro(u"Numero_do_ECF", lote.ecf).Inteiro(u"Numero_do_Cupom", coo);
            l.Texto(u"Codigo_Produto", produto.codigo);
            l.Texto(u"Descricao_do_produto", QString::fromUtf8(cat.descricao));
            l.Texto(u"Unidade", QString::fromLatin1(cat.unidade));
            l.Valor(u"Quantidade", qtd).Valor(u"Preco_de_venda", preco).Valor(u"Valor_do_desconto", desconto);
            l.Texto(u"Tributacao", QString(QChar(cat.tributacao)));
            l.Valor(u"Aliquota", Centavos(cat.aliquotaCentesimos));
            l.Texto(u"Cancelado", cancelado).Texto(u"Operador", u"CAIXA 01");
            l.Inteiro(u"Ordem_do_item", i).Texto(u"IAT", cat.pesado ? u"T" : u"A");
            l.Inteiro(u"Indice_da_aliquota", cat.indiceAliquota).Texto(u"Servico", u"N");
            l.Texto(u"Codigo_adicional_informado", produto.barras.isEmpty() ? produto.codigo : produto.barras);
            if (!desconto.IsZero())
                l.Texto(u"Operador_que_liberou_desconto", u"GERENTE");
            itens << ComMd5(l);
        }

        // Item discounts are already inside the item totals, and the importer spreads the
        // header discount over the items once more as a percentage; so the header carries
        // the net products total and no discount of its own, or every discount would count twice.
        const int64_t totalCentavos = produtosCentavos;
        cupom.total = Centavos(totalCentavos);
        cupom.itens = lote.itens;

        std::vector<TPagamento> pagamentos;
        // Out of ten, six coupons pay cash, two pay by debit and two by credit in one to three
        // instalments.
        const unsigned modo = rng.bounded(10);
        if (modo < 6) {
            // One cash sale in four is paid exactly; ProximaNota can also return the total itself
            // when it is already a multiple of the note, and then no change line is written.
            int64_t pago = rng.bounded(4) == 0 ? totalCentavos : ProximaNota(totalCentavos, rng);
            // The change line goes before the cash line: the importer subtracts only a change
            // it has already met from the cash payment that follows it.
            if (pago > totalCentavos)
                pagamentos.push_back({fpDinheiro, pago - totalCentavos, lote.data,
                                      QStringLiteral("Troco"), 'V', 1, true});
            pagamentos.push_back({fpDinheiro, pago, lote.data, QStringLiteral("DINHEIRO"), 'V', 1, false});
        } else if (modo < 8) {
            pagamentos.push_back({fpDebito, totalCentavos, lote.data, QStringLiteral("CARTAO DEBITO"), 'V', 1, false});
        } else {
            const int n = 1 + int(rng.bounded(3));
            // Instalments are the total divided by n, truncated, and the last takes the remainder
            // so they sum to the total: 1 000 cents in 3 gives 333, 333 and 334, due 30, 60 and 90
            // days after the sale.
            const int64_t parcela = totalCentavos / n;
            for (int j = 1; j <= n; ++j)
                pagamentos.push_back({fpCredito, j < n ? parcela : totalCentavos - parcela * (n - 1),
                                      lote.data.addDays(30 * j),
                                      QStringLiteral("CARTAO CREDITO %1/%2").arg(j).arg(n), 'P', n, false});
        }

        QStringList linhasPag;
        // Numbers every 013 line of the coupon from 1, the change line included, and also feeds
        // the NSU.
        int parcela = 0;
        for (const TPagamento& pg : pagamentos) {
            TLinhaRuxo l(u"013");
            l.Inteiro(u"PK_Cupom", pk).Inteiro(u"Parcela", ++parcela);
            l.Inteiro(u"Numero_do_ECF", lote.ecf).Inteiro(u"Numero_do_Cupom", coo);
            l.Inteiro(u"Forma_de_pagamento", pg.forma).Valor(u"Valor", Centavos(pg.centavos));
            l.Data(u"Data_de_Vencimento", pg.vencimento).Texto(u"Cancelado", cancelado);
            l.Texto(u"Observacao", pg.observacao).Texto(u"Condicao_de_Pagamento", QString(QChar(pg.condicao)));
            l.Inteiro(u"Numero_de_parcelas", pg.parcelas);
            if (pg.forma != fpDinheiro) {
                // NSU is 100 000 000 + 10·COO + line number: COO 42, second line, gives 100000422.
                l.Texto(u"Codigo_NSU", QString::number(100000000 + coo * 10 + parcela));
                l.Texto(u"Rede_autorizadora", u"REDE SIMULADA");
                l.Texto(u"Bandeira", u"BANDEIRA SIMULADA");
                l.Texto(u"Codigo_de_autorizacao", QStringLiteral("A%1").arg(coo, 6, 10, QChar(u'0')));
                l.Texto(u"Tipo_de_Transacao", pg.forma == fpCredito ? u"C" : u"D");
            }
            if (pg.troco)
                l.Texto(u"Tipo_do_Troco", u"D");
            linhasPag << ComMd5(l);
            cupom.troco = cupom.troco || pg.troco;
        }
        cupom.pagamentos = int(linhasPag.size());

        // Each coupon starts 150 s after the previous one and lasts 90 s, so they never overlap.
        const QTime horaInicio = QTime::fromMSecsSinceStartOfDay((inicio + k * passo) * 1000);
        TLinhaRuxo c(u"011");
        c.Inteiro(u"PK_Cupom", pk).Inteiro(u"Numero_do_ECF", lote.ecf).Inteiro(u"Numero_do_Cupom", coo);
        c.Data(u"Data", lote.data);
        c.Valor(u"Valor_dos_Produtos", cupom.total).Valor(u"Valor_do_Cupom", cupom.total);
        // One coupon in three names its customer by CPF, as the law lets the buyer ask.
        if (rng.bounded(3) == 0) {
            // Only the nine low decimal digits of this 64-bit draw reach the CPF.
            const QString cpf = CpfValido(rng.generate64());
            const TClienteSim& cli = Clientes[rng.bounded(int(std::size(Clientes)))];
            c.Texto(u"CNPJ_CPF", cpf).Texto(u"CPF_Cliente", cpf);
            c.Texto(u"Nome_cliente", QString::fromUtf8(cli.nome));
            c.Texto(u"Endereco", QString::fromUtf8(cli.endereco));
            c.Texto(u"Bairro", QString::fromUtf8(cli.bairro));
            c.Texto(u"Cidade", QString::fromUtf8(cli.cidade)).Texto(u"UF", QString::fromLatin1(cli.uf));
            cupom.cpf = true;
        }
        c.Texto(u"Operador", u"CAIXA 01").Texto(u"Cancelado", cancelado);
        // Only a cancelled batch names the authorising manager and the COO of the cancellation
        // receipt.
        if (lote.cancelado) {
            c.Texto(u"Operador_autorizou_Cancelamento", u"GERENTE");
            c.Inteiro(u"COO_de_cancelamento", lote.cooCancelamento);
        }
        c.Hora(u"Horario_de_inicio", horaInicio).Hora(u"Horario_de_termino", horaInicio.addSecs(90));
        c.Inteiro(u"CCF", coo).Inteiro(u"Numero_de_pessoas", 1);
        c.Valor(u"Valor_de_ICMS", icms.ToCurrency());

        arq.linhas << ComMd5(c);
        // The order matters: each 011 heads its own items and payments, and within the payments
        // the change line stays ahead of its cash line.
        arq.linhas << itens << linhasPag;
        arq.cupons << cupom;
    }

    TLinhaRuxo fim(u"099");
    // Counts every line but the 001 header, taken before the 099 itself is appended.
    fim.Inteiro(u"Registros", arq.linhas.size() - 1);
    arq.linhas << fim.Linha();
    return arq;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Cuts by the 1-based start column the layouts use; a line that is too short gives a shorter or
// empty piece.
QString Pedaco(const QString& linha, int inicio, int largura)
{
    return linha.mid(inicio - 1, largura);
}

// Blank or non-numeric text reads as 0.
int LeN(const QString& texto)
{
    bool ok = false;
    int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A wrongly sized or all-zero date reads as invalid, as does an impossible day such as 31022020.
QDate LeD8(const QString& texto)
{
    if (texto.size() != 8 || texto == u"00000000")
        return {};
    return QDate::fromString(texto, u"ddMMyyyy");
}

// Day counting starts here; earlier days are not answered, which keeps the counters positive.
const QDate Inicio(2000, 1, 1);

// Sums of one fiscal day in cents, and how many coupons it had.
struct TDiaFiscal
{
    int64_t bruto, cancelados, descontos;
    int cupons;
};

// Seeded only by printer and day counter, so a day's figures are the same whichever period asks
// for them: gross 1 500,00 to 5 999,99, cancellations on about one day in four between 5,00 and
// 54,99, discounts under 30,00 and 40 to 119 coupons. The order of the draws is part of the
// result.
TDiaFiscal Dia(int ecf, int crz)
{
    QRandomGenerator rng(quint32(ecf) * 7919u ^ quint32(crz) * 2246822519u);
    TDiaFiscal d;
    d.bruto = 150000 + rng.bounded(450000);
    d.cancelados = rng.bounded(4) == 0 ? 500 + rng.bounded(5000) : 0;
    d.descontos = rng.bounded(3000);
    d.cupons = 40 + int(rng.bounded(80));
    return d;
}

// Wraps a counter into 1 to 999 999: 999 999 stays, 1 000 000 becomes 1.
int Cyclic6(int64_t v)
{
    return int((v - 1) % 999999 + 1);
}

}  // namespace

// Reads the first 101 line and bare 117 and 118 lines and ignores everything else. A refused
// request still gets a 001 and a 099 with zero records, with the reason in the log. A valid one
// walks every day from Inicio to the last day asked, because each asked day's counters carry all
// the days before it.
TRespostaReducao ResponderPedido(const QStringList& pedido, bool statusOk, int cro, const QDateTime& agora)
{
    TRespostaReducao r;
    QString cab;
    bool pede017 = false, pede018 = false;
    for (const QString& l : pedido) {
        if (l.startsWith(u"101") && cab.isEmpty())
            cab = l;
        else if (l == u"117")
            pede017 = true;
        else if (l == u"118")
            pede018 = true;
    }

    QString cnpj;
    if (cab.isEmpty()) {
        r.motivo = QStringLiteral("Solicitação sem registro 101");
    } else {
        // Columns follow the 101 layout: CNPJ at 4, Data_Inicial at 21, Data_Final at 35 and
        // Especifico_para_o_PAF at 49.
        cnpj = Pedaco(cab, 4, 14).trimmed();
        r.dataInicial = LeD8(Pedaco(cab, 21, 8));
        r.dataFinal = LeD8(Pedaco(cab, 35, 8));
        r.ecf = LeN(Pedaco(cab, 49, 4));
        // The first failing check names the refusal; the limit counts days between the dates, so a
        // MaxDiasPedido of 1000 allows at most 1000 days counted inclusively.
        if (!r.dataInicial.isValid() || !r.dataFinal.isValid())
            r.motivo = QStringLiteral("Período da solicitação inválido");
        else if (r.dataInicial < Inicio)
            r.motivo = QStringLiteral("Data inicial anterior a %1").arg(Inicio.toString(u"dd/MM/yyyy"));
        else if (r.dataInicial.daysTo(r.dataFinal) >= MaxDiasPedido)
            r.motivo = QStringLiteral("Período maior que %1 dias").arg(MaxDiasPedido);
        else
            r.pedidoValido = true;
    }

    TLinhaRuxo l001(u"001");
    l001.Texto(u"CNPJ", cnpj).Texto(u"Tipo_de_Arquivo", u"RET");
    l001.Data(u"Data", agora.date()).Hora(u"Horario", agora.time());
    l001.Inteiro(u"Especifico_para_o_PAF", r.ecf);
    r.dados << l001.Linha();

    if (r.pedidoValido && (pede017 || pede018)) {
        // Grand total and coupon counter run on from the printer's first day, so consecutive
        // reductions chain: one day's final total is the next day's initial total.
        const int crzInicial = int(Inicio.daysTo(r.dataInicial)) + 1;
        const int crzFinal = int(Inicio.daysTo(r.dataFinal)) + 1;
        int64_t gt = 10000000;  // 100 000,00 when the printer was installed
        int64_t coo = 1;
        for (int crz = 1; crz <= crzFinal; ++crz) {
            const TDiaFiscal d = Dia(r.ecf, crz);
            if (crz >= crzInicial) {
                const QDate data = Inicio.addDays(crz - 1);
                // Net is split into truncated shares of 45, 20 and 15 % for the 18, 12 and 7 %
                // rates, 5 % service, 6 % exempt and 5 % substitution; non-incidence takes the
                // rest, so the shares always add up to the net. Net 100 001 leaves 4 001 for it.
                const int64_t liquido = d.bruto - d.cancelados - d.descontos;
                const int64_t b18 = liquido * 45 / 100, b12 = liquido * 20 / 100, b07 = liquido * 15 / 100;
                const int64_t iss = liquido * 5 / 100;
                const int64_t isento = liquido * 6 / 100, st = liquido * 5 / 100;
                const int64_t naoIncide = liquido - b18 - b12 - b07 - iss - isento - st;
                const qint64 pk = crz;

                if (pede017) {
                    TLinhaRuxo z(u"017");
                    z.Inteiro(u"PK_Cupom", pk).Inteiro(u"COO_Inicial", Cyclic6(coo));
                    // The day's coupons run from coo to coo + cupons − 1, and the reduction takes
                    // the next number.
                    z.Inteiro(u"COO_Final", Cyclic6(coo + d.cupons - 1));
                    // GT_Final adds the whole gross, so cancellations and discounts never lower
                    // the grand total.
                    z.Valor(u"GT_Inicial", Centavos(gt)).Valor(u"GT_Final", Centavos(gt + d.bruto));
                    z.Inteiro(u"CRZ", Cyclic6(crz));
                    z.Valor(u"Total_Cancelados", Centavos(d.cancelados));
                    z.Valor(u"Total_Descontos", Centavos(d.descontos));
                    z.Valor(u"Total_Isento", Centavos(isento));
                    z.Valor(u"Total_nao_incidencia", Centavos(naoIncide));
                    z.Valor(u"Total_de_Substituicao", Centavos(st));
                    z.Data(u"Data_Reducao", data).Hora(u"Hora_Reducao", QTime(22, 30, 0));
                    z.Inteiro(u"Numero_do_ECF", r.ecf).Valor(u"Total_Bruto", Centavos(d.bruto));
                    z.Inteiro(u"COO_Reducao_Z", Cyclic6(coo + d.cupons));
                    z.Data(u"Data_Emissao_Reducao_Z", data).Texto(u"Manual_Automatico", u"A");
                    // The ECF number twice, padded to 4 and 9 digits: ECF 7 gives
                    // RXSIM0007BR000000007, exactly the 20-wide field.
                    z.Texto(u"Numero_de_Serie_do_ECF", QStringLiteral("RXSIM%1BR%2")
                                                           .arg(r.ecf, 4, 10, QChar(u'0'))
                                                           .arg(r.ecf, 9, 10, QChar(u'0')));
                    z.Texto(u"Marca_do_ECF", u"SIMULADOR").Texto(u"Modelo_do_ECF", u"ECF-SIM 1.0");
                    z.Texto(u"MF_Adicional", u"N").Inteiro(u"Numero_do_CRO", cro);
                    r.dados << ComMd5(z);
                    ++r.reducoes;
                }
                if (pede018) {
                    // Only the four rated bases get an 018; exempt, substitution and non-incidence
                    // appear only as 017 totals.
                    struct { int aliquota; int64_t base; int indice; bool servico; } taxas[] = {
                        {1800, b18, 1, false}, {1200, b12, 2, false}, {700, b07, 3, false}, {500, iss, 4, true}};
                    for (const auto& t : taxas) {
                        TLinhaRuxo a(u"018");
                        a.Inteiro(u"PK_Cupom", pk).Valor(u"Aliquota", Centavos(t.aliquota));
                        a.Valor(u"Base_de_calculo", Centavos(t.base));
                        // Cents, truncated: a base of 45 000 at 1800 gives 8 100.
                        a.Valor(u"Valor_Imposto", Centavos(t.base * t.aliquota / 10000));
                        a.Inteiro(u"Numero_do_ECF", r.ecf).Inteiro(u"Indice_da_aliquota", t.indice);
                        a.Texto(u"Servico", t.servico ? u"S" : u"N");
                        r.dados << ComMd5(a);
                    }
                }
            }
            gt += d.bruto;
            coo += d.cupons + 1;  // the reduction itself takes a COO
        }
    }

    TLinhaRuxo fim(u"099");
    // Counts the records after the 001 header; for a refused request this is 0.
    fim.Inteiro(u"Registros", r.dados.size() - 1);
    r.dados << fim.Linha();

    // A refusal outranks statusOk, and statusOk changes only the log, never the data lines.
    if (!r.pedidoValido) {
        r.log << QStringLiteral("\"Solicitação recusada\";\"%1\"").arg(r.motivo) << QStringLiteral("STATUS;ERRO");
    } else if (statusOk) {
        // Subtracting 2 leaves out the 001 and 099 lines.
        r.log << QStringLiteral("\"Exportação concluída\";\"%1 registros\"").arg(r.dados.size() - 2)
              << QStringLiteral("STATUS;OK");
    } else {
        r.log << QStringLiteral("\"Falha na exportação\";\"Erro de comunicação com o ECF\"")
              << QStringLiteral("STATUS;ERRO");
    }
    return r;
}

}  // namespace RuxoSim
