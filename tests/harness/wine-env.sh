# wine-env.sh: sourced by the Wine harness scripts for the settings every
# test run of Wine shares. Quiet Wine; no Mono or Gecko installer prompts;
# and no debugger on a crash: Wine's winedbg waits for ever under Xvfb, so a
# crashing test would hold the run until its timeout instead of failing at
# once. A WINEDLLOVERRIDES given by the caller wins.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
