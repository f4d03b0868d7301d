# The server's command line: exit statuses and messages, run as an operator would.
#   cmake -DEXE=<blockpuzzle-server> -DWORK=<scratch folder> -P ServerCli.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/broken.json "{ not json")

function(expect name status pattern)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
    if(NOT rc STREQUAL "${status}")
        message(SEND_ERROR "${name}: exit status ${rc}, expected ${status}\n${out}${err}")
    elseif(NOT "${out}${err}" MATCHES "${pattern}")
        message(SEND_ERROR "${name}: output does not match \"${pattern}\":\n${out}${err}")
    else()
        message(STATUS "ok: ${name}")
    endif()
endfunction()

expect("help" 0 "--tls-cert" ${EXE} --help)
expect("unknown option" 1 "--nonsense" ${EXE} --nonsense)
expect("half of TLS" 1 "go together" ${EXE} --tls-cert x.pem --db ${WORK}/a.db)
expect("broken config" 1 "not a JSON object" ${EXE} --config ${WORK}/broken.json --db ${WORK}/b.db --port 0)
expect("bad address" 1 "not an IP address" ${EXE} --address nowhere --db ${WORK}/c.db --port 0)

# A database URL that cannot be reached stops the start with one line naming it, password masked.
execute_process(COMMAND ${EXE} --db postgresql://player:hunter2@127.0.0.1:1/nowhere --secret-file ${WORK}/s
    --port 0 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
if(NOT rc STREQUAL "1" OR NOT err MATCHES "cannot reach the database postgresql://player:\\*\\*\\*@127.0.0.1:1/nowhere"
        OR "${out}${err}" MATCHES "hunter2")
    message(SEND_ERROR "unreachable database: exit status ${rc}\n${out}${err}")
else()
    message(STATUS "ok: unreachable database")
endif()
expect("migration needs PostgreSQL" 1 "--migrate-from needs" ${EXE} --migrate-from ${WORK}/a.db --db ${WORK}/d.db)
expect("shared database needs a shared secret" 1 "needs --secret-file" ${EXE} --db postgresql://127.0.0.1:1/x)
expect("help names the report" 0 "--report" ${EXE} --help)
expect("an unknown report" 1 "suspicious" ${EXE} --report everything --db ${WORK}/e.db)
expect("a report needs a database" 1 "no database at" ${EXE} --report suspicious --db ${WORK}/missing.db)
# A file that is no database is named, and left as it was.
file(WRITE ${WORK}/garbled.db "not a database, and longer than a header would be ................................................")
file(SHA256 ${WORK}/garbled.db before)
expect("a garbled database" 1 "cannot open database .*garbled.db: file is not a database" ${EXE} --db ${WORK}/garbled.db --port 0)
expect("a report of a garbled database" 1 "cannot open database .*garbled.db: file is not a database" ${EXE} --report suspicious --db ${WORK}/garbled.db)
file(SHA256 ${WORK}/garbled.db after)
if(NOT before STREQUAL after)
    message(SEND_ERROR "a garbled database: the file was changed")
endif()
expect("help names the network threads" 0 "--threads" ${EXE} --help)
expect("no network thread is refused" 1 "--threads" ${EXE} --threads 0 --db ${WORK}/f.db --port 0)
