-- Schema ORBIS: configuration, session set-up and the scratch table for IN lists.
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

-- Rows of an IN list grouped by CHAVE (keys 1, 10 and 99 are in use by the station).
CREATE TABLE ORBIS.CLAUSULA_IN (
    CHAVE     NUMBER(10)     NOT NULL,
    NUMERO    NUMBER,
    DATA      DATE,
    CARACTER  VARCHAR2(4000)
);
CREATE INDEX ORBIS.IX_CLAUSULA_IN_CHAVE ON CLAUSULA_IN (CHAVE, NUMERO);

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
