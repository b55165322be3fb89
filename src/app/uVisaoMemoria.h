/*
 * Implements the view interface with plain public fields. Each setter stores its argument and each
 * getter returns that field. The list, marker, page, action and close calls only record what the
 * core asked for. A headless run or a test drives the core and then reads these fields directly to
 * see the window's state.
 */
#pragma once

#include "app/uVisaoTeskVado.h"

#include <QList>
#include <QPair>

// The main window kept in memory: what the headless program runs with, and what the tests read
// back. It remembers every marker and page shown, so a caller can report what the window would
// have shown.
class TVisaoMemoria : public IVisaoTeskVado
{
public:
    // The log screen is only held and handed back by TelaLog; it is null unless one is given.
    explicit TVisaoMemoria(ITelaLog* tela = nullptr) : FTela(tela) {}

    ITelaLog* TelaLog() override { return FTela; }

    QString DirMonitorar() const override { return Dir; }
    void SetDirMonitorar(const QString& texto) override { Dir = texto; }
    int Intervalo() const override { return IntervaloMs; }
    void SetIntervalo(int ms) override { IntervaloMs = ms; }
    bool IniciarAutomatico() const override { return Automatico; }
    void SetIniciarAutomatico(bool marcado) override { Automatico = marcado; }

    void PreencheLista(TLista lista, const QStringList& itens) override
    {
        // Filling a list always clears its selection to -1, as the interface requires.
        Listas[int(lista)] = itens;
        Selecao[int(lista)] = -1;
    }
    int IndiceSelecionado(TLista lista) const override { return Selecao[int(lista)]; }
    void Seleciona(TLista lista, int indice) override
    {
        // An index outside the list's current items stores -1; e.g. with two items,
        // Seleciona(lista, 2) or Seleciona(lista, -5) both leave nothing selected.
        Selecao[int(lista)] = indice >= 0 && indice < Listas[int(lista)].size() ? indice : -1;
    }

    void MostraMonitoramento(const TMonitoramento& estado) override { Monitoramento = estado; }
    void HabilitaAcoes(bool ativar, bool importaZ, bool fechar) override
    {
        AtivarHabilitado = ativar;
        ImportaZHabilitado = importaZ;
        FecharHabilitado = fechar;
    }

    void NovosMarcadores() override
    {
        Marcadores.clear();
        // Counts how many times a new marker set was started, so a caller can tell separate
        // validation passes apart even when both ended with no markers.
        ++ConjuntosMarcadores;
    }
    void MarcaCampo(TCampo campo, const QString& mensagem) override
    {
        Marcadores.append({campo, mensagem});
        // The last marked control is the one recorded as focused.
        Foco = campo;
    }
    void LiberaMarcadores() override { Marcadores.clear(); }

    void MostraPagina(TPagina pagina) override { Pagina = pagina; }
    void FecharJanela() override { Fechada = true; }

    QString Dir;
    int IntervaloMs = 0;
    bool Automatico = false;
    // Indexed by int(TLista): Empresas 0, Usuarios 1, ECF 2, one slot for each of the three enum
    // values.
    QStringList Listas[3];
    int Selecao[3] = {-1, -1, -1};
    TMonitoramento Monitoramento;
    bool AtivarHabilitado = false;
    bool ImportaZHabilitado = false;
    bool FecharHabilitado = false;
    QList<QPair<TCampo, QString>> Marcadores;
    int ConjuntosMarcadores = 0;
    TCampo Foco = TCampo::DirMonitorar;
    TPagina Pagina = TPagina::Configuracoes;
    bool Fechada = false;

private:
    ITelaLog* FTela;
};
