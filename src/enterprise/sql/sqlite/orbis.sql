-- Schema ORBIS: configuration and session set-up.
-- Types follow the Oracle declarations; every object is schema-qualified on creation
-- and refers to its own schema's objects unqualified (SQLite keeps keys per file).

CREATE TABLE ORBIS.CONFIG_ORBIS (
    ID_CONFIG_ORBIS             NUMBER(10)   NOT NULL PRIMARY KEY CHECK (ID_CONFIG_ORBIS = 1),
    BUSCAR_SEQ_RASTREABILIDADE  NUMBER(1)    DEFAULT 0,
    TIPO_SEQUENCIA_ABATE        VARCHAR2(1),
    CODIGO_PAIS_EMPRESA         VARCHAR2(4),
    NOME_EMPRESA_GRUPO          VARCHAR2(100),
    VERSAO_BANCO                VARCHAR2(20)
);

-- ORBIS.CLAUSULA_IN (rows of an IN list grouped by CHAVE) is a temporary table private
-- to each session, as on Oracle: it is not kept in this file; every connection makes its
-- own (src/db/tabelas_sessao.cpp) and the statements' ORBIS.CLAUSULA_IN is pointed at it.

-- Database roles enabled with SET ROLE; the password is kept only as a salted SHA-256 hash.
CREATE TABLE ORBIS.PAPEL_BANCO (
    NOME_PAPEL      VARCHAR2(30)  NOT NULL PRIMARY KEY,
    SAL             VARCHAR2(64)  NOT NULL,
    HASH_SENHA      VARCHAR2(64)  NOT NULL,
    DATA_ALTERACAO  DATE
);

-- Session language and format settings applied by ORBIS.SET_NLS_PARAMETERS.
CREATE TABLE ORBIS.PARAMETRO_NLS (
    PARAMETRO  VARCHAR2(30)  NOT NULL PRIMARY KEY,
    VALOR      VARCHAR2(64)  NOT NULL
);
