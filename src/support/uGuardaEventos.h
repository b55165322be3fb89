#pragma once

#include <functional>

// The one guard of every place where pending events run in the middle of work.
//
// The program is single-threaded: the window stays alive during long work only because some
// places hand the event loop a turn. Whatever the user or the system sends is delivered there,
// in the middle of the work that is on the stack. These are all of them:
//
//   1. the log's screen trim (TLog::AparaTela), before every plain or coloured line, so inside
//      any work that writes to the log;
//   2. the controller warm-up of each activation (TNucleoTeskVado::FormActivate), after each step;
//   3. the day-closing wait (ImportarReducaoZ), every 100 ms for up to three minutes;
//   4. a statement waiting on another program's lock (the SQLite busy handler) and the pause
//      before a retried statement (TDaoBDE::EsperaTentativa), both through IUIPort::Aguardar;
//   5. the look-up walk with a progress bar (TDaoBDE::MontaLookup);
//   6. the update check's network wait (TVerificaAtualizacao::Executa), user input excluded;
//   7. the modal loops of the program's dialogs: questions and messages, the date-range dialog,
//      the folder chooser, the update notice;
//   8. the splash's five seconds, before the main window is shown.
//
// What may arrive there, and what it gets while work is in hand (Ocupado):
//   - a timer tick: nothing; the next tick after the work runs the cycle;
//   - a coupon file's arrival in ONLINE/ (app/uCicloPorChegada.h): nothing then; one cycle runs
//     once the work is over;
//   - "Importar Redução" and the folder button: disabled, and ignored if a click still gets in
//     (the import holds the file list the folder choice would empty);
//   - "Desativar": monitoring goes off at once and the cycle stops after the file in progress;
//   - an activation (a dialog closing): deferred, run once when the work is over;
//   - a close (close box, "Fechar" in the menu bar or the tray, session end, SIGTERM, SIGINT):
//     the work is asked to stop at its next safe point (PedirFim), open dialogs are answered
//     as cancelled, and the window frees the log and the controllers only once no work, no
//     event place and no nested loop is left on the stack (Livre); a second close is ignored;
//   - repaints, "Limpar Log", minimise and restore, scrolling the grid: harmless.
//
// Nothing here touches the database: whatever would is deferred, so a statement waiting on a
// lock is never entered again from inside its own wait.
class TGuardaEventos
{
public:
    enum class TTrabalho { Ciclo, Ativacao, ReducaoZ, Atualizacao };

    // A piece of work in hand for as long as it lives.
    class TEmCurso
    {
    public:
        explicit TEmCurso(TTrabalho trabalho);
        ~TEmCurso();
        TEmCurso(const TEmCurso&) = delete;
        TEmCurso& operator=(const TEmCurso&) = delete;

    private:
        TTrabalho FTrabalho;
    };

    // One event place on the stack (places 1 to 5 of the list above go through the UI port,
    // whose desktop implementation opens one of these around the events it lets run).
    class TLugar
    {
    public:
        TLugar();
        ~TLugar();
        TLugar(const TLugar&) = delete;
        TLugar& operator=(const TLugar&) = delete;
    };

    bool Ocupado() const { return FTrabalhos > 0; }
    bool EmCurso(TTrabalho trabalho) const { return FPorTipo[int(trabalho)] > 0; }
    // No work and no event place on the stack: the only moment a close may free what work uses.
    bool Livre() const { return FTrabalhos == 0 && FLugares == 0; }

    // The program is ending: work stops at its next safe point and starts no more.
    void PedirFim() { FFim = true; }
    bool FimPedido() const { return FFim; }

    // Told when work starts (true) and when the last of it ends (false); the desktop enables and
    // disables its actions here and runs what it deferred.
    std::function<void(bool ocupado)> AoMudar;

    // Tests only: back to a fresh program.
    void Reinicia();

private:
    int FTrabalhos = 0;
    int FPorTipo[4] = {};
    int FLugares = 0;
    bool FFim = false;
};

TGuardaEventos& GuardaEventos();
