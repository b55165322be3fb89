#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test; exits non-zero on any failure.
#
# Stages, each on the same tree:
#   1. the whole suite on the embedded SQLite files          (build/)
#   2. the database-backed suites on a throwaway PostgreSQL server
#   3. the whole suite built with address and undefined-behaviour sanitizers   (build-asan/)
#   4. the readers of files that come from outside under libFuzzer, each for a bounded time (build-fuzz/)
# TV_ETAPAS picks stages; by default all four. The sanitizer suite leaves out the tests labelled
# "lento" (the crash-at-thirty-points runs), which stage 1 has already run.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
etapas=${TV_ETAPAS:-1 2 3 4}
quer() { [[ " $etapas " == *" $1 "* ]]; }
titulo() { printf '\n==== %s ====\n' "$*"; }

"$raiz/scripts/dependencias.sh"

titulo "Camadas"
"$raiz/scripts/camadas.sh"

# Whatever a stage started is stopped however the script ends.
ao_sair=()
encerra() { for c in "${ao_sair[@]}"; do eval "$c" >/dev/null 2>&1 || true; done; }
trap encerra EXIT

# The desktop's end-to-end tests drive the real program under a real X server (stages 1 and 3).
inicia_xvfb() {
  local arq
  arq=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$arq" >/dev/null 2>&1 &
  ao_sair+=("kill $!")
  for _ in $(seq 200); do [ -s "$arq" ] && break; sleep 0.1; done
  [ -s "$arq" ] || { echo "Xvfb não iniciou" >&2; exit 1; }
  export TESKVADO_TESTE_DISPLAY=":$(head -1 "$arq")"
  rm -f "$arq"
}
if quer 1 || quer 3; then
  inicia_xvfb
fi

if quer 1 || quer 2; then
  titulo "Compilação"
  "$raiz/scripts/compilar.sh"
fi

if quer 1; then
  titulo "Suíte completa (SQLite)"
  ctest --test-dir "$raiz/build" --output-on-failure -j2 --timeout 300 -LE manual
fi

if quer 2; then
  titulo "Suítes de banco no PostgreSQL"
  eval "$("$raiz/scripts/postgres.sh" start)"
  ao_sair+=('"$raiz/scripts/postgres.sh" stop')
  ctest --test-dir "$raiz/build" --output-on-failure -j2 --timeout 300 -LE manual \
        -L 'engine|data|dao|coupon|dayclose|e2e'
  "$raiz/scripts/postgres.sh" stop
  unset TESKVADO_TESTE_PG TESKVADO_TESTE_PG_CA
fi

if quer 3; then
  titulo "Suíte completa com sanitizadores"
  TV_BUILD_DIR="$raiz/build-asan" "$raiz/scripts/compilar.sh" -DTV_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$raiz/scripts/lsan.supp":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$raiz/build-asan" --output-on-failure -j2 --timeout 600 -LE 'manual|lento'
fi

if quer 4; then
  titulo "Fuzzing dos leitores de arquivos que vêm de fora"
  alvos="fuzz_retorno fuzz_resposta_reducao fuzz_log_resposta fuzz_cancelados fuzz_ini fuzz_banco_ini"
  TV_BUILD_DIR="$raiz/build-fuzz" TV_ALVOS="$alvos" "$raiz/scripts/compilar.sh" \
    -DCMAKE_CXX_COMPILER=clang++ -DTV_FUZZ=ON -DTV_SANITIZE=ON -DTV_GUI=OFF
  trabalho=$(mktemp -d)
  ao_sair+=("rm -rf '$trabalho'")
  # An input that breaks a target is kept here, for the regression case.
  artefatos="$raiz/build-fuzz/artefatos"
  mkdir -p "$artefatos"
  resumo=()
  # fuzz ALVO SEGUNDOS SEMENTE...: runs the target on a copy of its seeds (what it finds stays
  # out of the repository's corpus) and keeps the count of executions it reached.
  fuzz() {
    local alvo=$1 segundos=$2
    shift 2
    mkdir -p "$trabalho/$alvo"
    cp -r "$@" "$trabalho/$alvo"/
    if ! "$raiz/build-fuzz/bin/$alvo" -max_total_time="$segundos" -max_len=4096 -rss_limit_mb=2048 \
        -timeout=10 -artifact_prefix="$artefatos/$alvo-" "$trabalho/$alvo" 2>"$trabalho/$alvo.txt"; then
      tail -n 80 "$trabalho/$alvo.txt"
      echo "$alvo falhou; a entrada está em $artefatos/" >&2
      return 1
    fi
    resumo+=("$alvo: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$trabalho/$alvo.txt")")
  }
  novos=${TV_FUZZ_SEGUNDOS_NOVOS:-30}
  fuzz fuzz_retorno "${TV_FUZZ_SEGUNDOS:-60}" "$raiz"/tests/exchange/dados/*.S01
  fuzz fuzz_resposta_reducao "$novos" "$raiz"/tests/exchange/corpus/fuzz_resposta_reducao/.
  fuzz fuzz_log_resposta "$novos" "$raiz"/tests/exchange/corpus/fuzz_log_resposta/.
  fuzz fuzz_cancelados "$novos" "$raiz"/tests/exchange/corpus/fuzz_cancelados/.
  fuzz fuzz_ini "$novos" "$raiz"/tests/support/corpus/fuzz_ini/.
  fuzz fuzz_banco_ini "$novos" "$raiz"/tests/engine/corpus/fuzz_banco_ini/.
  printf '%s\n' "${resumo[@]}"
fi
titulo "Tudo certo"
