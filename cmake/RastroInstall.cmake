# Installation (cmake --install, the Debian packages of cmake/RastroPacote.cmake).
#
#   bin/rastro-*                 the host and the tools
#   lib/rastro/                  the module (the host finds it relative to itself)
#   share/rastro/sql/            the enterprise database's scripts (SQLite, PostgreSQL)
#   share/rastro/demo/           the demo's printer port map
#   share/doc/rastro/            README and docs
#   share/applications/          the station's menu entry
#   share/man/man1/              a manual page per program (from --help, with help2man)
#
# Two components: `rastro` (the station, the database tool, the label
# preview) and `demo` (the headless run and the local peers scripts/run.sh
# starts: reader-line simulator, label printer, ECOTRACE service). Tests,
# benchmarks, fuzz targets and the crash campaign are never installed.

# The debug information names the build and source folders: installed
# programs and the module are stripped, as with `cmake --install --strip`
# (RASTRO_INSTALL_STRIP=OFF keeps it).
option(RASTRO_INSTALL_STRIP "Strip the installed programs and module" ON)
if(RASTRO_INSTALL_STRIP)
  foreach(componente rastro demo)
    install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)" COMPONENT ${componente})
  endforeach()
endif()

set(RASTRO_PROGRAMAS_ESTACAO rastro_host rastro-db rastro-label-preview)
set(RASTRO_PROGRAMAS_DEMO rastro_headless rastro_reader_line rastro-label-printer rastro-ecotrace-service)

foreach(componente estacao demo)
  if(componente STREQUAL "estacao")
    set(lista ${RASTRO_PROGRAMAS_ESTACAO})
    set(nome_componente rastro)
  else()
    set(lista ${RASTRO_PROGRAMAS_DEMO})
    set(nome_componente demo)
  endif()
  foreach(alvo ${lista})
    if(TARGET ${alvo})
      install(TARGETS ${alvo} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${nome_componente})
    endif()
  endforeach()
endforeach()

if(TARGET rastro_modulo)
  install(TARGETS rastro_modulo LIBRARY DESTINATION ${RASTRO_INSTALL_MODULEDIR} COMPONENT rastro
          NAMELINK_SKIP)
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/enterprise/sql/sqlite/
        DESTINATION ${RASTRO_INSTALL_DATADIR}/sql/sqlite COMPONENT rastro FILES_MATCHING PATTERN "*.sql")
install(FILES ${PROJECT_SOURCE_DIR}/src/enterprise/postgres/rotinas.sql
        DESTINATION ${RASTRO_INSTALL_DATADIR}/sql/postgres COMPONENT rastro)
install(FILES ${PROJECT_SOURCE_DIR}/tools/label_printer/demo-printer-ports.ini
        DESTINATION ${RASTRO_INSTALL_DATADIR}/demo RENAME printer-ports.ini COMPONENT demo)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT rastro)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT rastro
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

install(FILES ${PROJECT_SOURCE_DIR}/cmake/pacote/rastro.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT rastro)

# Manual pages: the --help of each program, through help2man (when it is
# installed; --locale keeps the help's accents; the one-line summaries stay
# ASCII, which help2man would encode twice). Generated in the build, with HOME=~ so that the
# defaults shown read "~/.local/share/rastro/..." rather than the builder's
# home folder.
option(RASTRO_MANPAGES "Generate the programs' manual pages with help2man" ON)
find_program(RASTRO_HELP2MAN help2man)
if(RASTRO_MANPAGES AND RASTRO_HELP2MAN AND NOT RASTRO_SANITIZE)
  set(descricoes
    "rastro_host|the traceability control-point station (loads the rastro module)"
    "rastro-db|creates the rastro database (SQLite or PostgreSQL), lists demo ear tags"
    "rastro-label-preview|shows or draws the label the station would send to the printer"
    "rastro_headless|the station without a display, fed by the reader-line simulator"
    "rastro_reader_line|simulated serial code reader (pseudo-terminal)"
    "rastro-label-printer|virtual network label printer (raw TCP port)"
    "rastro-ecotrace-service|local ECOTRACE service for tests and the demo")
  set(paginas_estacao)
  set(paginas_demo)
  foreach(item ${descricoes})
    string(REPLACE "|" ";" partes "${item}")
    list(GET partes 0 alvo)
    list(GET partes 1 resumo)
    if(NOT TARGET ${alvo})
      continue()
    endif()
    get_target_property(nome ${alvo} OUTPUT_NAME)
    if(NOT nome)
      set(nome ${alvo})
    endif()
    set(pagina ${PROJECT_BINARY_DIR}/man/${nome}.1.gz)
    add_custom_command(OUTPUT ${pagina}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env HOME=~ QT_QPA_PLATFORM=offscreen
              --unset=XDG_DATA_HOME --unset=XDG_CONFIG_HOME --unset=XDG_STATE_HOME
              --unset=RASTRO_DATA_DIR --unset=RASTRO_DEMO_DB
              ${RASTRO_HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --name=${resumo}
              --version-string=${PROJECT_VERSION} --output=${PROJECT_BINARY_DIR}/man/${nome}.1
              $<TARGET_FILE:${alvo}>
      COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/man/${nome}.1
      DEPENDS ${alvo}
      COMMENT "Manual page ${nome}(1)"
      VERBATIM)
    if(alvo IN_LIST RASTRO_PROGRAMAS_ESTACAO)
      list(APPEND paginas_estacao ${pagina})
    else()
      list(APPEND paginas_demo ${pagina})
    endif()
  endforeach()
  add_custom_target(rastro_manuais ALL DEPENDS ${paginas_estacao} ${paginas_demo})
  install(FILES ${paginas_estacao} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT rastro)
  install(FILES ${paginas_demo} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT demo)
endif()
