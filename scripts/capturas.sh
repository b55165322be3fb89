#!/usr/bin/env bash
# Remakes the window's pictures in docs/ from the program itself: a demo data drive with a few
# imported coupon files, one rejected file and a day-closing, `teskvado` on a throwaway X server
# (Xvfb), driven from outside with tv_xjanela. Run after a build (build/ or $TV_BUILD_DIR).
#
# The tab positions below are those of the window's fixed 600x359 layout; a change of the tabs
# moves them.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bin=${TV_BUILD_DIR:-$raiz/build}/bin
destino=${TV_CAPTURAS:-$raiz/docs}
for p in teskvado teskvado-cli ruxo-sim tv_xjanela; do
  [ -x "$bin/$p" ] || { echo "falta $bin/$p: compile antes" >&2; exit 2; }
done

tmp=$(mktemp -d)
pids=()
limpa() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap limpa EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display")
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp TESKVADO_ATUALIZACAO=
x() { "$bin/tv_xjanela" "$@"; }

dados=$tmp/dados
mon=$tmp/ruxo/
ini=$tmp/teskvado.ini
mkdir -p "$dados" "${mon}ONLINE" "${mon}REMESSA" "${mon}RETORNO"
"$bin/teskvado-cli" --dados "$dados" erp criar >/dev/null
"$bin/teskvado-cli" --dados "$dados" erp demo >/dev/null
printf '[PARAMETROS]\r\nINTERVALO=1000\r\nAUTOMATICO=-1\r\nMONITORAR=%s\r\nEMPRESA=0001\r\nUSUARIO=0001\r\nECF=01\r\n' \
  "$mon" > "$ini"

ontem=$(date -d yesterday +%d/%m/%Y)
antigo=$(date -d '10 days ago' +%d/%m/%Y)
# Yesterday's sales and its day-closing, answered by the simulated Ruxo.
"$bin/ruxo-sim" --dir "$mon" cupons --quantidade 3 --data "$ontem" >/dev/null
"$bin/ruxo-sim" --dir "$mon" cupons --quantidade 2 --itens 2 --data "$ontem" >/dev/null
"$bin/ruxo-sim" --dir "$mon" responder >/dev/null 2>&1 &
pids+=($!)
"$bin/teskvado-cli" --dados "$dados" --ini "$ini" reducao --inicio "$ontem" >/dev/null 2>&1
# Today's sales, and a file of a day that has no day-closing: it is rejected.
"$bin/ruxo-sim" --dir "$mon" cupons --quantidade 4 >/dev/null
"$bin/ruxo-sim" --dir "$mon" cupons --quantidade 1 --data "$antigo" >/dev/null
"$bin/ruxo-sim" --dir "$mon" cupons --quantidade 2 >/dev/null

"$bin/teskvado" --ini "$ini" "$dados" >"$tmp/teskvado.log" 2>&1 &
pids+=($!)
janela=$(x espera "Tesk - Vado (" 60000)
for _ in $(seq 300); do
  [ -z "$(find "${mon}ONLINE" -maxdepth 1 -type f -name '*.S*')" ] && break
  sleep 0.1
done
sleep 1.5

foto() { sleep 0.7; x imagem "$janela" "$destino/$1"; echo "$destino/$1"; }
foto janela-principal.png
x clicar "$janela" 255 100   # Rejeitados
foto aba-rejeitados.png
x clicar "$janela" 335 100   # Importados
foto aba-importados.png
x clicar "$janela" 425 100   # Conferência
sleep 0.3
x clicar "$janela" 330 125   # Conferir
sleep 0.5
x clicar "$janela" 150 182   # the first day: its missing numbers below the grid
foto aba-conferencia.png
x fechar "$janela"
